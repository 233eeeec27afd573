// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/controls/form.h"

#include <QWidget>

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A panel: a bevelled area with an optional centred caption that places its
// aligned children inside its bevels.
class TPanel : public QWidget, public TAlignHost {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SetBevelOuter(TBevelCut bevel);
    void SetBevelInner(TBevelCut bevel);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    TBevelCut BevelInner() const { return bevelInner_; }

    // The area inside the bevels, where aligned children go.
    QRect ClientRect() const override;

    TNotifyEvent OnClick;
    // The description assistive technology reads for a caption; the caption
    // itself without it. Applies from the next SetCaption.
    std::function<QString(const QString& caption)> DescriptionOf;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int BevelWidth() const;

    QString caption_;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    bool pressed_ = false;
};
