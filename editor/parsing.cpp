/*
 * A click forwards to the parse method, whose body does nothing.
 */
#include "mainwindow/form1.h"

void TForm1::Button4Click(QObject*) { ParseDescriptionText(); }
void TForm1::ParseDescriptionText() {}
