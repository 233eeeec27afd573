// SPDX-License-Identifier: GPL-3.0-or-later
#include "control.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QVariant>

namespace {
// The alignment lives on the widget as a dynamic property, so any QWidget can be aligned without a
// base class of its own.
constexpr const char* kAlignProperty = "zarvestaAlign";
}

void SetAlign(QWidget* control, TAlign align) {
    control->setProperty(kAlignProperty, static_cast<int>(align));
    RealignChildren(control->parentWidget());
}

TAlign AlignOf(const QWidget* control) {
    const QVariant value = control->property(kAlignProperty);
    // A control that was never given an alignment has no such property and counts as alNone, so
    // AlignControls leaves it where it is.
    return value.isValid() ? static_cast<TAlign>(value.toInt()) : TAlign::alNone;
}

void SetBounds(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    // Only the control's own children are placed anew. Its parent is not asked, so aligned
    // siblings keep their places until the parent next realigns.
    RealignChildren(control);
}

void SetControlVisible(QWidget* control, bool visible) {
    control->setVisible(visible);
    // This must follow setVisible, because AlignControls skips hidden children and the freed or
    // newly needed room depends on that state.
    RealignChildren(control->parentWidget());
}

// rect is a copy that shrinks as each edge control takes its band. With 200x100 at 0,0, a top
// child 20 high leaves y from 20 to 99; a bottom child 10 high then goes to y 90, and a client
// child gets 200x70 at y 20.
void AlignControls(QWidget* parent, QRect rect) {
    const QObjectList& children = parent->children();
    auto place = [](QWidget* child, const QRect& r) {
        child->setGeometry(r);
        // Done directly instead of waiting for a resize event, which Qt holds back while a widget
        // is not shown.
        RealignChildren(child);
    };
    // One full pass for each alignment, so top and bottom controls span the whole width before
    // left and right ones share the height between them, whatever order they were created in.
    for (TAlign align :
         {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (QObject* object : children) {
            auto* child = qobject_cast<QWidget*>(object);
            // isHidden, not !isVisible: children of a window not yet shown are invisible but not
            // hidden, and must still be placed. Child windows such as dialogs are no part of the
            // layout.
            if (!child || child->isWindow() || child->isHidden() || AlignOf(child) != align)
                continue;
            switch (align) {
            case TAlign::alTop:
                place(child, QRect(rect.left(), rect.top(), rect.width(), child->height()));
                // The height is read after placing, so the band cut off matches the size the
                // widget really took within its size limits.
                rect.setTop(rect.top() + child->height());
                break;
            case TAlign::alBottom:
                // QRect::bottom() is top + height - 1, hence the + 1 here, and likewise for
                // right() below.
                place(child, QRect(rect.left(), rect.bottom() + 1 - child->height(), rect.width(),
                                   child->height()));
                rect.setBottom(rect.bottom() - child->height());
                break;
            case TAlign::alLeft:
                place(child, QRect(rect.left(), rect.top(), child->width(), rect.height()));
                rect.setLeft(rect.left() + child->width());
                break;
            case TAlign::alRight:
                place(child, QRect(rect.right() + 1 - child->width(), rect.top(), child->width(),
                                   rect.height()));
                rect.setRight(rect.right() - child->width());
                break;
            case TAlign::alClient:
                // Bands that overfill the parent leave a negative size, which becomes 0: two top
                // children 20 high in a height of 30 leave -10. rect is not reduced here, so
                // several client children would cover the same area.
                place(child, QRect(rect.left(), rect.top(), qMax(0, rect.width()),
                                   qMax(0, rect.height())));
                break;
            case TAlign::alNone:
                break;
            }
        }
    }
}

void TAlignHost::Realign() {
    AlignControls(self_, ClientRect());
}

void RealignChildren(QWidget* widget) {
    // TAlignHost is no QObject, so this takes dynamic_cast. A null widget, such as the parent of a
    // top-level window, gives null and nothing happens.
    if (auto* host = dynamic_cast<TAlignHost*>(widget))
        host->Realign();
}

namespace {
// Liberation Sans at MS Sans Serif's height draws its captions within three
// pixels of that font's widths; Liberation Mono and Serif are metric copies.
QStringList WithStandIn(const QString& family) {
    static const QHash<QString, QString> standIns = {
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
    };
    const auto standIn = standIns.find(family);
    return standIn == standIns.end() ? QStringList{family} : QStringList{family, *standIn};
}
} // namespace

QFont MakeFont(const QString& family, int pixelHeight, bool bold, bool italic) {
    QFont font;
    font.setFamilies(WithStandIn(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

namespace {
// The system colours a control was given, by name, for a change of the theme.
constexpr const char* kFaceProperty = "zarvestaSystemFace";
constexpr const char* kTextProperty = "zarvestaSystemText";
// Holds a list of three: the control's own colour, then the names of the background and the
// fallback.
constexpr const char* kReadableProperty = "zarvestaReadableText";
// A text needs this contrast with its background to be read.
constexpr double kReadableContrast = 4.5;

// Starts from the control's present palette, so the text roles set by PaintText survive, and the
// other way round.
void PaintFace(QWidget* control, TColor rgb) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(rgb));
    palette.setColor(QPalette::Base, QColor::fromRgb(rgb));
    palette.setColor(QPalette::Button, QColor::fromRgb(rgb));
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void PaintText(QWidget* control, TColor rgb) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    palette.setColor(QPalette::Text, QColor::fromRgb(rgb));
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(rgb));
    control->setPalette(palette);
}

TSystemColor SystemColorOf(const QVariant& name) {
    return TSystemColor(static_cast<TSystemColorName>(name.toInt()));
}
} // namespace

void SetControlColor(QWidget* control, unsigned int rgb) {
    // An invalid QVariant removes the property, so a later ApplySystemColors leaves this fixed
    // colour alone.
    control->setProperty(kFaceProperty, QVariant());
    PaintFace(control, rgb);
}

void SetFontColor(QWidget* control, unsigned int rgb) {
    control->setProperty(kTextProperty, QVariant());
    control->setProperty(kReadableProperty, QVariant());
    PaintText(control, rgb);
}

void SetControlColor(QWidget* control, TSystemColor color) {
    control->setProperty(kFaceProperty, static_cast<int>(color.Name));
    PaintFace(control, ColorToRGB(color));
}

void SetFontColor(QWidget* control, TSystemColor color) {
    // The two text properties exclude each other: each setter clears the one it does not use, or a
    // theme change would paint the text twice.
    control->setProperty(kReadableProperty, QVariant());
    control->setProperty(kTextProperty, static_cast<int>(color.Name));
    PaintText(control, ColorToRGB(color));
}

void SetReadableFontColor(QWidget* control, TColor own, TSystemColor background,
                          TSystemColor fallback) {
    control->setProperty(kTextProperty, QVariant());
    // The own colour is stored even when the fallback is painted, so it can come back once a later
    // theme makes it readable.
    control->setProperty(kReadableProperty, QVariantList{own, static_cast<int>(background.Name),
                                                         static_cast<int>(fallback.Name)});
    PaintText(control,
              ContrastRatio(own, background) >= kReadableContrast ? own : ColorToRGB(fallback));
}

void ApplySystemColors(QWidget* control) {
    if (const QVariant face = control->property(kFaceProperty); face.isValid())
        PaintFace(control, ColorToRGB(SystemColorOf(face)));
    if (const QVariant text = control->property(kTextProperty); text.isValid())
        PaintText(control, ColorToRGB(SystemColorOf(text)));
    // A missing property gives an empty list, which the size check skips. The list is a copy, so
    // SetReadableFontColor may write the property again meanwhile.
    if (const QVariantList readable = control->property(kReadableProperty).toList();
        readable.size() == 3)
        SetReadableFontColor(control, readable[0].toUInt(), SystemColorOf(readable[1]),
                             SystemColorOf(readable[2]));
}
