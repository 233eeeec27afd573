// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TImage;

// A picture control for assistive technology: its parts on view, as its form
// lists them (TImage::AccessibleParts), are its children, each with its name,
// its place, whether it is the chosen one and a press action that the form
// carries out (TImage::OnPartPress).
class TImageAccessible : public QAccessibleWidget {
public:
    explicit TImageAccessible(TImage* image);
    ~TImageAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // The part with this key, made once and kept while the control lives.
    QAccessibleInterface* Part(int key) const;

private:
    TImage* Image() const;

    mutable QHash<int, QAccessible::Id> parts_;
};

// Tells assistive technology that the chosen part moved from previousKey to
// key: the one is no longer selected, the other is. Parts not on view send
// nothing.
void AnnounceImagePartSelection(TImage* image, int previousKey, int key);

// Tells assistive technology that the keyboard is on the part with key: it is
// the focus now. A part not on view sends nothing.
void AnnounceImagePartFocus(TImage* image, int key);
