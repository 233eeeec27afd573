/*
 * Handlers with empty bodies, so CanClose keeps its caller's value.
 */
#include "mainwindow/form1.h"

void TForm1::BitBtn1Click(QObject*) {}
void TForm1::OpenPictureDialog1CanClose(QObject*, bool&) {}
void TForm1::ImportPoster() {}
