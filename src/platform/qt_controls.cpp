/*
 * Adapts the store's tree, list and combo interfaces to Qt widgets, converting std::string to
 * QString at each call. The tree control indexes each item it adds by key in items_, and its
 * removals go through forget, which drops a node's key and its descendants' keys before the items
 * are deleted. The list control builds ListRow items into pending_, which owns them until a single
 * addTopLevelItems call hands them to the widget, either on flush or from a zero-delay timer
 * started by the first pending row. Keys made of digits followed by "id" convert to and from
 * record ids through idOfKey and keyOfId.
 */
#include "platform/qt_controls.h"

#include "platform/colour.h"
#include "platform/icons.h"

#include <QComboBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>
#include <array>
#include <charconv>
#include <string_view>
#include <tuple>
#include <utility>

namespace platform {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The class tag is kept as a dynamic property of the list widget, so it stays with the widget
// rather than with the adapter.
const char* const kClassTagProperty = "classTag";

// A list row that keeps its texts and its column-0 key, tag, tooltip and image in members
// instead of the item's generic per-column role lists: a long list is built and freed with
// far fewer allocations. Every other role and column goes to the item as usual.
class ListRow : public QTreeWidgetItem {
public:
    // Column 0 holds the title, plus one column for each sub-item; tuple_size_v makes this a
    // compile-time count taken from the type of subItems.
    static constexpr int kColumns = 1 + int(std::tuple_size_v<decltype(store::ListItem::subItems)>);

    // A key such as "12id" is stored only as the integer 12; any other key, such as "a7" or
    // "012id", is kept as text in key_.
    ListRow(std::array<QString, kColumns> texts, const std::string& key, QVariant tag, QVariant image)
        : texts_(std::move(texts)), keyId_(canonicalId(key)), tag_(std::move(tag)), image_(std::move(image)) {
        if (!keyId_) key_ = qs(key);
    }

    void setToolTipText(QString text) { tooltip_ = std::move(text); }

    // Display and Edit roles of the kept columns read texts_; column 0's key, tag, tooltip and
    // image come from members; every other column and role uses the base item's storage.
    QVariant data(int column, int role) const override {
        if (isText(column, role)) return texts_[size_t(column)];
        if (column == 0) {
            switch (role) {
                // A numeric key is rebuilt as text on each read, so the row holds no key string.
                case kKeyRole: return keyId_ ? QVariant(keyOfId(keyId_)) : key_;
                case kTagRole: return tag_;
                case Qt::ToolTipRole: return tooltip_.isNull() ? texts_[0] : tooltip_;
                case Qt::DecorationRole: return image_;
                default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    // Each branch that stores a value returns early when nothing changed, so emitDataChanged runs
    // only after a real change.
    void setData(int column, int role, const QVariant& value) override {
        if (isText(column, role)) {
            QString text = value.toString();
            if (text == texts_[size_t(column)]) return;
            texts_[size_t(column)] = std::move(text);
        } else if (QVariant* held = column == 0 ? slot(role) : nullptr) {
            // The type check makes a value of another type count as a change even where QVariant
            // compares the two as equal.
            if (*held == value && held->metaType() == value.metaType()) return;
            *held = value;
        } else if (column == 0 && role == Qt::ToolTipRole) {
            tooltip_ = value.toString();
        } else {
            // Returning here skips emitDataChanged, leaving notification to the base setData.
            return QTreeWidgetItem::setData(column, role, value);
        }
        emitDataChanged();
    }

private:
    // Keys are "<id>id": the id of such a key is kept and its text made when asked for.
    static int32_t canonicalId(const std::string& key) {
        int32_t id = 0;
        const char* end = key.data() + key.size();
        // Canonical means a positive number that fits int32, has no leading zero and is followed
        // by exactly "id": "12id" gives 12, while "012id", "0id", "12ID" and "12idx" give 0. A
        // leading zero is refused because keyOfId would rebuild "012id" as "12id". On an empty key
        // the error check fails first, so key[0] is never read.
        const auto [digitsEnd, error] = std::from_chars(key.data(), end, id);
        const bool canonical = error == std::errc() && id > 0 && key[0] != '0' &&
                               std::string_view(digitsEnd, size_t(end - digitsEnd)) == "id";
        return canonical ? id : 0;
    }

    static bool isText(int column, int role) {
        return column >= 0 && column < kColumns && (role == Qt::DisplayRole || role == Qt::EditRole);
    }

    QVariant* slot(int role) {
        switch (role) {
            case kKeyRole:
                // Handing out a writable key slot first turns the id into its text and zeroes
                // keyId_, so from then on key_ holds the key.
                if (keyId_) key_ = keyOfId(std::exchange(keyId_, 0));
                return &key_;
            case kTagRole: return &tag_;
            case Qt::DecorationRole: return &image_;
            default: return nullptr;
        }
    }

    std::array<QString, kColumns> texts_;
    int32_t keyId_;  // 0: the key is key_
    QVariant key_, tag_;
    QString tooltip_;  // null: the row's text
    QVariant image_;
};

}  // namespace

// A null item gives an empty key or tag.
QString keyOf(const QTreeWidgetItem* item) { return item ? item->data(0, kKeyRole).toString() : QString(); }
QString tagOf(const QTreeWidgetItem* item) { return item ? item->data(0, kTagRole).toString() : QString(); }

// Unlike canonicalId, any leading digits count, whatever follows: "12id", "12x" and "012id" all
// give 12. "id" gives 0 because an empty string fails toLongLong, and values above INT32_MAX also
// give 0.
int32_t idOfKey(const QString& key) {
    int digits = 0;
    while (digits < key.size() && key[digits].isDigit()) ++digits;
    bool ok = false;
    const qlonglong id = key.left(digits).toLongLong(&ok);
    return ok && id > 0 && id <= INT32_MAX ? int32_t(id) : 0;
}

int32_t idOf(const QTreeWidgetItem* item) { return idOfKey(keyOf(item)); }
QString keyOfId(int32_t id) { return QString::number(id) + "id"; }

// A negative offset goes back; an index outside the sibling range gives null. A top-level item has
// no parent item, so it is looked up in its tree widget instead.
QTreeWidgetItem* siblingOf(QTreeWidgetItem* item, int offset) {
    if (!item) return nullptr;
    if (QTreeWidgetItem* parent = item->parent()) {
        const int at = parent->indexOfChild(item) + offset;
        return at >= 0 && at < parent->childCount() ? parent->child(at) : nullptr;
    }
    QTreeWidget* tree = item->treeWidget();
    const int at = tree->indexOfTopLevelItem(item) + offset;
    return at >= 0 && at < tree->topLevelItemCount() ? tree->topLevelItem(at) : nullptr;
}

// --- tree ---

QtTreeControl::QtTreeControl(QTreeWidget* tree, MimeIconProvider* icons) : tree_(tree), icons_(icons) {}

// items_ is emptied together with the widget, so no key is left pointing at a deleted item.
void QtTreeControl::clear() {
    items_.clear();
    tree_->clear();
}

bool QtTreeControl::addNode(const store::TreeNode& node) {
    const QString key = qs(node.key);
    // An empty key, a key already in use, or a parent key that has not been added yet is refused,
    // so parents must be added before their children.
    if (key.isEmpty() || items_.contains(key)) return false;
    QTreeWidgetItem* parent = nullptr;
    if (!node.parentKey.empty()) {
        parent = item(qs(node.parentKey));
        if (!parent) return false;
    }
    auto* added = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    added->setText(0, qs(node.text));
    added->setData(0, kKeyRole, key);
    added->setData(0, kTagRole, qs(node.tag));
    added->setForeground(0, colourFromRgb(node.colour));
    if (node.bold) {
        QFont font = tree_->font();
        font.setBold(true);
        added->setFont(0, font);
    }
    if (icons_ && !node.imageKey.empty()) added->setIcon(0, icons_->icon(node.imageKey));
    items_.insert(key, added);
    return true;
}

bool QtTreeControl::nodeExists(const std::string& key) const { return items_.contains(qs(key)); }

int QtTreeControl::childCount(const std::string& key) const {
    QTreeWidgetItem* found = item(qs(key));
    return found ? found->childCount() : 0;
}

void QtTreeControl::setUpdatesEnabled(bool on) { tree_->setUpdatesEnabled(on); }

QTreeWidgetItem* QtTreeControl::item(const QString& key) const { return items_.value(key, nullptr); }

// takeChildren detaches the children first; forget recurses, so every grandchild's key leaves
// items_ as well, before the deletes free each child's own subtree. The item itself stays indexed.
void QtTreeControl::removeChildren(QTreeWidgetItem* item) {
    if (!item) return;
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    for (QTreeWidgetItem* child : children) {
        forget(child);
        delete child;
    }
}

void QtTreeControl::removeItem(QTreeWidgetItem* item) {
    if (!item) return;
    forget(item);
    delete item;
}

// Must run before the delete, because it reads the keys and children of the items.
void QtTreeControl::forget(QTreeWidgetItem* item) {
    items_.remove(keyOf(item));
    for (int i = 0; i < item->childCount(); ++i) forget(item->child(i));
}

// --- list ---

QtListControl::QtListControl(QTreeWidget* list, MimeIconProvider* icons) : list_(list), icons_(icons) {}

// Rows still pending were never handed to the widget, so the adapter owns them and deletes them.
QtListControl::~QtListControl() { qDeleteAll(pending_); }

// The moved-from pending_ is emptied, so its destructor does not delete rows that now belong to
// this object.
QtListControl::QtListControl(QtListControl&& other) noexcept
    : list_(other.list_), icons_(other.icons_), pending_(std::exchange(other.pending_, {})) {}

QtListControl& QtListControl::operator=(QtListControl&& other) noexcept {
    // This adapter's own pending rows are deleted before it takes the other's; iconKey_ is cleared
    // so that the next non-empty icon key is looked up again through the new provider.
    qDeleteAll(pending_);
    list_ = other.list_;
    icons_ = other.icons_;
    pending_ = std::exchange(other.pending_, {});
    iconKey_.clear();
    return *this;
}

void QtListControl::flush() {
    if (pending_.isEmpty() || !list_) return;
    // std::exchange empties pending_ as the widget takes the rows, so they are neither added twice
    // nor deleted by the destructor.
    list_->addTopLevelItems(std::exchange(pending_, {}));
}

void QtListControl::clear() {
    // Unflushed rows are deleted here, so the timer finds pending_ empty.
    qDeleteAll(std::exchange(pending_, {}));
    list_->clear();
}

// Rows of one fill repeat their texts (tag, format, date): a repeat shares the last copy.
const QString& QtListControl::Repeated::operator()(const std::string& text) {
    // Only a text that differs from the last one builds a new QString: tags "pdf", "pdf", "txt"
    // convert twice. held forces the first call to convert even when the text equals the empty
    // initial source. The returned reference stays valid until a different text arrives.
    if (!held || text != source) {
        source = text;
        shown = qs(text);
        held = true;
    }
    return shown;
}

void QtListControl::addItem(const store::ListItem& item) {
    std::array<QString, ListRow::kColumns> texts;
    texts[0] = qs(item.text);
    // Each sub-item column has its own Repeated, so a repeat is recognised per column and copies
    // the shared QString.
    for (size_t i = 0; i < item.subItems.size(); ++i) texts[i + 1] = columnTexts_[i](item.subItems[i]);
    const std::string& icon = item.smallIcon.empty() ? item.icon : item.smallIcon;
    // Like the texts, the icon is only looked up when its key differs from the last row's. Without
    // a provider icon_ stays null, so rows get no image.
    if (icons_ && icon != iconKey_) {
        icon_ = icon.empty() ? QIcon() : icons_->icon(icon);
        iconKey_ = icon;
    }
    auto* row = new ListRow(std::move(texts), item.key, tagText_(item.tag),
                            icon_.isNull() ? QVariant() : QVariant(icon_));
    // A tooltip equal to the title is not stored, since a null tooltip_ already shows the title.
    if (item.tooltip != item.text) row->setToolTipText(qs(item.tooltip));
    // Only the first pending row schedules a flush. With list_ as the context the callback does
    // not run once the widget is gone, and the captured list skips the flush if this adapter has
    // since been given another widget.
    if (pending_.isEmpty()) QTimer::singleShot(0, list_, [this, list = list_] {
        if (list_ == list) flush();
    });
    pending_.push_back(row);
}

// Pending rows are counted too, so the count is already right before they reach the widget.
int QtListControl::count() const { return list_->topLevelItemCount() + int(pending_.size()); }

int QtListControl::columnCount() const { return list_->columnCount(); }

void QtListControl::addColumn(const std::string& title, int width) {
    const int index = list_->columnCount();
    list_->setColumnCount(index + 1);
    setColumn(index, title, width);
}

void QtListControl::setColumn(int index, const std::string& title, int width) {
    // An index outside the existing columns is ignored.
    if (index < 0 || index >= list_->columnCount()) return;
    list_->headerItem()->setText(index, qs(title));
    list_->setColumnWidth(index, width);
}

int QtListControl::width() const { return list_->width(); }

void QtListControl::setClassTag(const std::string& text) { list_->setProperty(kClassTagProperty, qs(text)); }

std::string QtListControl::classTag() const { return list_->property(kClassTagProperty).toString().toStdString(); }

// --- combo ---

void QtComboControl::clear() { combo_->clear(); }

void QtComboControl::addItem(const std::string& text, int32_t itemData) { combo_->addItem(qs(text), itemData); }

int QtComboControl::count() const { return combo_->count(); }

std::string QtComboControl::itemText(int index) const { return combo_->itemText(index).toStdString(); }

void QtComboControl::setText(const std::string& text) {
    // An editable combo takes the text as typed; otherwise the matching item is selected, and
    // findText's -1 for no match clears the selection.
    if (combo_->isEditable()) {
        combo_->setEditText(qs(text));
        return;
    }
    combo_->setCurrentIndex(combo_->findText(qs(text)));
}

}  // namespace platform
