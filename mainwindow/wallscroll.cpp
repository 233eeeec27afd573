/*
 * Handlers with empty bodies: mouse events on the picture and scroll bar changes do nothing here.
 */
#include "mainwindow/form1.h"

void TForm1::Image1MouseDown(QObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::Image1MouseMove(QObject*, TShiftState, int, int) {}
void TForm1::Image1MouseUp(QObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::ScrollBar1Change(QObject*) {}
