/*
 * Gives four TForm1 members empty bodies, so calling them changes nothing.
 */
#include "mainwindow/form1.h"

void TForm1::ShowFilm(uint16_t) {}
void TForm1::ClearFilmDetails() {}
void TForm1::DrawPosterPlaceholder() {}
void TForm1::Panel1Click(QObject*) {}
