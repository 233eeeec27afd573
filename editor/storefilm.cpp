/*
 * A click on Button1 runs the store method; it and the other handlers here have empty bodies.
 */
#include "mainwindow/form1.h"

void TForm1::Button1Click(QObject*) { StoreFilm(); }
void TForm1::StoreFilm() {}
void TForm1::PutDescriptionLine(uint16_t, const QByteArray&) {}
void TForm1::CheckBox1Click(QObject*) {}
void TForm1::CheckBox2Click(QObject*) {}
void TForm1::CheckBox3Click(QObject*) {}
void TForm1::CheckBox4Click(QObject*) {}
void TForm1::Memo3Change(QObject*) {}
