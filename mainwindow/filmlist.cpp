/*
 * Both members have empty bodies; StringGrid1SelectCell leaves its bool argument unchanged.
 */
#include "mainwindow/form1.h"

void TForm1::FillFilmList() {}
void TForm1::StringGrid1SelectCell(QObject*, int, int, bool&) {}
