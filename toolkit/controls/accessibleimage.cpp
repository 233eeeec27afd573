// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibleimage.h"

#include "toolkit/controls/image.h"

#include <QPointer>
#include <QWindow>

#include <optional>

namespace {

// Presents the parts of a picture as accessible children and announces changes of focus and
// selection among them. A part object holds just the image and a key; its name, place and state
// are looked up afresh in the form's current list through FindPart, which yields nothing when the
// image, the callback or the key is absent. The image's interface makes these objects on demand,
// caches them by key and translates between list positions and keys. The announcements use the
// same cached objects, so clients can match an event to a child they already know.
std::optional<TImagePart> FindPart(const TImage* image, int key) {
    if (!image || !image->AccessibleParts)
        return std::nullopt;
    for (const TImagePart& part : image->AccessibleParts())
        if (part.Key == key)
            return part;
    return std::nullopt;
}

// One part of the picture, named by its key; it is there while the form
// lists it among the parts on view.
class TImagePartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TImagePartAccessible(TImage* image, int key) : image_(image), key_(key) {}

    // Validity follows the image, not the list: a part that has left the view stays valid and is
    // reported as invisible and offscreen by state().
    bool isValid() const override { return image_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return image_ ? image_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(image_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        const std::optional<TImagePart> part = FindPart(image_, key_);
        if (!part)
            return {};
        if (kind == QAccessible::Name)
            return part->Name;
        if (kind == QAccessible::Description)
            return part->Description;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const std::optional<TImagePart> part = FindPart(image_, key_);
        if (!part)
            return {};
        // Place is relative to the image, so only its corner is mapped to the screen; the size
        // carries over unchanged.
        return QRect(image_->mapToGlobal(part->Place.topLeft()), part->Place.size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const std::optional<TImagePart> part = FindPart(image_, key_);
        state.invisible = state.offscreen = !part;
        state.selectable = true;
        state.selected = part && part->Selected;
        state.focusable = true;
        state.focused = part && part->Focused;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString& name) const override {
        return name == pressAction() ? QStringLiteral("Выбрать") : QString();
    }
    void doAction(const QString& name) override {
        // The part is looked up again at the moment of the press, because a client may still hold
        // one that is no longer listed; such a press does nothing.
        if (name == pressAction() && image_ && image_->OnPartPress && FindPart(image_, key_))
            image_->OnPartPress(image_, key_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the image is destroyed, which FindPart treats like a part that is not
    // listed.
    QPointer<TImage> image_;
    int key_;
};

} // namespace

TImageAccessible::TImageAccessible(TImage* image) : QAccessibleWidget(image) {}

// Part objects belong to no QObject, so Qt would not drop them along with the image; they are
// deleted here by id.
TImageAccessible::~TImageAccessible() {
    for (const QAccessible::Id id : std::as_const(parts_))
        QAccessible::deleteAccessibleInterface(id);
}

TImage* TImageAccessible::Image() const {
    return static_cast<TImage*>(widget());
}

QAccessibleInterface* TImageAccessible::Part(int key) const {
    // Caching by key rather than by position keeps a part's identity when the list changes. If the
    // list goes from keys 7, 9 to just 9, child 0 is then the same object that was child 1.
    if (const auto found = parts_.constFind(key); found != parts_.constEnd())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* part = new TImagePartAccessible(Image(), key);
    parts_.insert(key, QAccessible::registerAccessibleInterface(part));
    return part;
}

int TImageAccessible::childCount() const {
    return Image()->AccessibleParts ? int(Image()->AccessibleParts().size()) : 0;
}

QAccessibleInterface* TImageAccessible::child(int index) const {
    if (!Image()->AccessibleParts)
        return nullptr;
    // The list is fetched once, so the range check and the access see the same parts.
    const QList<TImagePart> parts = Image()->AccessibleParts();
    return index < 0 || index >= parts.size() ? nullptr : Part(parts[index].Key);
}

int TImageAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    // The way back takes two steps: from the id to the key in the cache, then from the key to its
    // position in the current list. A cached part that is no longer listed gives -1. Negative keys
    // count as not found, since -1 is the default of the search.
    const int key = parts_.key(id, -1);
    if (key < 0 || !Image()->AccessibleParts)
        return -1;
    const QList<TImagePart> parts = Image()->AccessibleParts();
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].Key == key)
            return int(i);
    return -1;
}

QAccessibleInterface* TImageAccessible::childAt(int x, int y) const {
    if (!Image()->AccessibleParts)
        return nullptr;
    const QPoint at = Image()->mapFromGlobal(QPoint(x, y));
    // Where parts overlap, the first one in the list's order wins.
    for (const TImagePart& part : Image()->AccessibleParts())
        if (part.Place.contains(at))
            return Part(part.Key);
    return nullptr;
}

void AnnounceImagePartFocus(TImage* image, int key) {
    // Skips the work when no assistive technology is listening, and does not announce a part that
    // clients could not find among the children.
    if (!QAccessible::isActive() || !FindPart(image, key))
        return;
    // The cast gives null when Qt supplies some other interface for the image, for example its
    // plain widget one; nothing is sent then.
    auto* wall = dynamic_cast<TImageAccessible*>(QAccessible::queryAccessibleInterface(image));
    if (!wall)
        return;
    QAccessibleEvent event(wall->Part(key), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AnnounceImagePartSelection(TImage* image, int previousKey, int key) {
    if (!QAccessible::isActive() || previousKey == key)
        return;
    auto* wall = dynamic_cast<TImageAccessible*>(QAccessible::queryAccessibleInterface(image));
    if (!wall)
        return;
    // The removal goes out before the addition, so a client never hears of two selected parts in
    // between. Each key is checked by itself: if the previous part has left the view, the addition
    // is still sent.
    for (const auto& [partKey, type] : {std::pair{previousKey, QAccessible::SelectionRemove},
                                        std::pair{key, QAccessible::SelectionAdd}}) {
        if (!FindPart(image, partKey))
            continue;
        QAccessibleEvent event(wall->Part(partKey), type);
        QAccessible::updateAccessibility(&event);
    }
}
