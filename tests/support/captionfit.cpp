// SPDX-License-Identifier: GPL-3.0-or-later
#include "captionfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <optional>

namespace {
// What a control draws, in its parent's coordinates.
struct TDrawn {
    QString Caption;
    QRect Text; // the caption's text, empty when it has none
    // For a button this is smaller than the control, so text can be too wide before it reaches the
    // edge.
    QRect Room; // where the text may go
    QRect Ink;  // everything the control draws
};

// A button's text keeps this far from each edge.
constexpr int kButtonMargin = 4;

// The style places the text as it would when drawing. With TextShowMnemonic an "&" that marks a
// shortcut takes no width.
QRect TextIn(const QWidget* w, const QRect& area, int alignment, const QString& text) {
    return w->style()->itemTextRect(w->fontMetrics(), area, alignment | Qt::TextShowMnemonic,
                                    w->isEnabled(), text);
}

// The rectangles are worked out with the control's own corner as 0,0; moving them by its position
// lets siblings be compared.
TDrawn Translated(TDrawn drawn, const QWidget* w) {
    drawn.Text.translate(w->pos());
    drawn.Room.translate(w->pos());
    drawn.Ink.translate(w->pos());
    return drawn;
}

std::optional<TDrawn> CheckBoxDrawn(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QRect text = TextIn(box, contents, Qt::AlignLeft | Qt::AlignVCenter, box->text());
    // Only the text and the indicator count as ink, so another control may overlap the blank rest
    // of the check box.
    return TDrawn{box->text(), text, box->rect(), text | indicator};
}

std::optional<TDrawn> GroupBoxDrawn(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    // Drawn from the top left of the title's place.
    const QRect text = TextIn(group, label, Qt::AlignLeft | Qt::AlignTop, group->title());
    // The whole group counts as ink, so a caption of a sibling that lies over any part of it is a
    // clash.
    return TDrawn{group->title(), text, group->rect(), group->rect()};
}

// Always gives a value, which the callers rely on when they dereference it unchecked. QCheckBox
// has to be asked for before QAbstractButton, its base class, or it would be measured as a push
// button.
std::optional<TDrawn> Drawn(const QWidget* w) {
    std::optional<TDrawn> drawn;
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
        const QRect text = TextIn(label, label->contentsRect(), label->alignment(), label->text());
        drawn = TDrawn{label->text(), text, label->contentsRect(), text};
    } else if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        drawn = CheckBoxDrawn(box);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // A button of 80 by 25 leaves a room of 72 by 17. The text is still centred in the full
        // button and then held against this room.
        const QRect room =
            button->rect().adjusted(kButtonMargin, kButtonMargin, -kButtonMargin, -kButtonMargin);
        drawn =
            TDrawn{button->text(), TextIn(button, button->rect(), Qt::AlignCenter, button->text()),
                   room, button->rect()};
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        drawn = GroupBoxDrawn(group);
    }
    if (drawn)
        return Translated(*drawn, w);
    // Other widgets, and labels without text, have no caption to check, but their whole area still
    // counts as ink for their siblings.
    return TDrawn{QString(), QRect(), w->rect().translated(w->pos()), w->geometry()};
}

QString Name(const QWidget* w, const TDrawn& drawn) {
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), drawn.Caption);
}

// QRect's right() and bottom() are the last pixel inside, hence the + 1: left 10 and width 20 read
// as "x 10..30".
QString Box(const QRect& r) {
    return QStringLiteral("x %1..%2, y %3..%4")
        .arg(r.left())
        .arg(r.right() + 1)
        .arg(r.top())
        .arg(r.bottom() + 1);
}

// The visible children of parent, leaving out those that a later one, which
// is drawn over them, hides whole.
QList<const QWidget*> SeenChildren(const QWidget* parent) {
    QList<const QWidget*> shown;
    // Qt keeps children in stacking order, the later ones on top, which the second loop depends
    // on.
    for (const QObject* child : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // isVisibleTo asks whether the child would show if the parent did, so the window need not
        // be on screen.
        if (w && !w->isWindow() && w->isVisibleTo(parent))
            shown << w;
    }
    QList<const QWidget*> seen;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        bool hidden = false;
        // Only a single later sibling that covers the whole rectangle hides a control; two that
        // cover it together do not.
        for (qsizetype j = i + 1; j < shown.size() && !hidden; ++j)
            hidden = shown[j]->geometry().contains(shown[i]->geometry());
        if (!hidden)
            seen << shown[i];
    }
    return seen;
}

void CheckSiblings(const QWidget* parent, QStringList& clashes) {
    const QList<const QWidget*> seen = SeenChildren(parent);
    for (const QWidget* w : seen) {
        const TDrawn drawn = *Drawn(w);
        // A control without a caption is skipped here but still takes part below as `other`.
        if (drawn.Text.isEmpty())
            continue;
        const QString name = Name(w, drawn);
        if (!drawn.Room.contains(drawn.Text))
            clashes << QStringLiteral("%1: its text (%2) is cut off by its control (%3)")
                           .arg(name, Box(drawn.Text), Box(drawn.Room));
        if (!parent->rect().contains(drawn.Text))
            clashes << QStringLiteral("%1: its text (%2) runs out of %3")
                           .arg(name, Box(drawn.Text), parent->objectName());
        // Ink includes text, so two captions that overlap are reported twice, once from each side.
        for (const QWidget* other : seen) {
            const TDrawn ink = *Drawn(other);
            if (other != w && ink.Ink.intersects(drawn.Text))
                clashes << QStringLiteral("%1: its text (%2) meets %3 (%4)")
                               .arg(name, Box(drawn.Text), Name(other, ink), Box(ink.Ink));
        }
        // A caption of a control that holds others stays clear of them.
        for (const QWidget* inner : SeenChildren(w)) {
            // The inner rectangle is relative to w, so it is moved into the parent's coordinates,
            // where the text already is.
            const QRect area = inner->geometry().translated(w->pos());
            if (area.intersects(drawn.Text))
                clashes << QStringLiteral("%1: its text (%2) meets its %3 (%4)")
                               .arg(name, Box(drawn.Text), inner->objectName(), Box(area));
        }
    }
}

// Controls hidden by a sibling are left out together with everything inside them.
void CheckTree(const QWidget* parent, QStringList& clashes) {
    CheckSiblings(parent, clashes);
    for (const QWidget* w : SeenChildren(parent))
        CheckTree(w, clashes);
}
} // namespace

// An empty list means no clash. The window's own title is not looked at, only the controls below
// it.
QStringList CaptionClashes(const QWidget* window) {
    QStringList clashes;
    CheckTree(window, clashes);
    return clashes;
}
