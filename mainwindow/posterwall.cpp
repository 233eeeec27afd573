#include "mainwindow/form1.h"

void TForm1::DrawPosterWall(uint16_t rows) {
    // A resize after a start-up that never drew the wall has no row count.
    if (rows == 0)
        return;
    WallRows = rows;
}

void TForm1::SpeedButton2Click(QObject*) { DrawPosterWall(4); }
void TForm1::SpeedButton3Click(QObject*) { DrawPosterWall(5); }
void TForm1::SpeedButton5Click(QObject*) { DrawPosterWall(7); }
void TForm1::SpeedButton8Click(QObject*) { DrawPosterWall(10); }
