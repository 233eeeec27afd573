// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class TForm1;

// The catalogue editor of a main window: its hidden editing panel, and the
// details' film boxes, which are the editor's input fields. It stores, deletes
// and saves films, fills the boxes from a pasted description and imports
// posters. Whoever assembles the window makes its editor once, right after the
// window; the window owns it as a child and never calls it: the editor sets the
// controls' events, the close question and Ctrl+E itself, and hears of another
// catalogue opened through the window's OnCatalogueOpened.
class TCatalogueEditor : public QObject {
    Q_OBJECT
public:
    explicit TCatalogueEditor(TForm1* form);

    // A film has been stored or deleted since the catalogue was last saved.
    bool StoredSinceSave = false;
    // The posters the picture dialog and the drop made since the last save,
    // noted by the next save so that a save cut off takes them away.
    QStringList PostersSinceSave;

    // Storing a film and the flag pairs' rule.
    void Button1Click(QObject* Sender);
    void StoreFilm();
    void CheckBox1Click(QObject* Sender);
    void CheckBox2Click(QObject* Sender);
    void CheckBox3Click(QObject* Sender);
    void CheckBox4Click(QObject* Sender);
    // The hash of a magnet link pasted into the link box.
    void Memo3Change(QObject* Sender);
    // Deletes the film shown once the author has said yes to it.
    void Button2Click(QObject* Sender);
    void DeleteShownFilm();
    // The description box's labelled text into the boxes.
    void Button4Click(QObject* Sender);
    void ParseDescriptionText();
    // The poster import: the picture dialog, and a picture file dropped on the
    // preview while the editing panel is shown.
    void BitBtn1Click(QObject* Sender);
    void OpenPictureDialog1CanClose(QObject* Sender, bool& CanClose);
    void ImportPoster();
    void Image2DragOver(QObject* Sender, const QList<QUrl>& Files, bool& Accept);
    void Image2DragDrop(QObject* Sender, const QList<QUrl>& Files);
    // Saving the catalogue.
    void Button3Click(QObject* Sender);
    // With films stored since the last save, asks whether to save them:
    // CanClose when the catalogue may be left (saved, or dropped on purpose).
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    // Another catalogue is open: what was made for the one left behind goes
    // with it.
    void FormCatalogueOpened(QObject* Sender);
    // Ctrl+E: shows or hides the editing panel and the magnet-link box together.
    void ToggleEditor();

private:
    void WireEditing();

    TForm1& Form;
};
