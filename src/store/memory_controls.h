// Controls that keep what the store fills in memory: for command-line tools and tests.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "store/controls.h"

namespace store {

// nodes holds nodes in insertion order and index_ maps each key to its position in nodes, so the
// two are cleared together.
class MemoryTree : public TreeControl {
public:
    std::vector<TreeNode> nodes;  // in the order added

    void clear() override {
        nodes.clear();
        index_.clear();
    }
    // Rejects a duplicate key, and a node whose non-empty parent key has not been added yet, so
    // parents must come before children. An empty parentKey makes a top-level node.
    bool addNode(const TreeNode& node) override {
        if (index_.count(node.key) || (!node.parentKey.empty() && !index_.count(node.parentKey)))
            return false;
        index_[node.key] = nodes.size();
        nodes.push_back(node);
        return true;
    }
    bool nodeExists(const std::string& key) const override { return index_.count(key) != 0; }
    // Counts direct children by scanning every node; the empty key counts top-level nodes.
    int childCount(const std::string& key) const override {
        return static_cast<int>(std::count_if(nodes.begin(), nodes.end(),
                                              [&](const TreeNode& n) { return n.parentKey == key; }));
    }
    void setUpdatesEnabled(bool) override {}
    // The pointer goes into nodes, so it is valid only until the next addNode or clear, since
    // either may reallocate or empty the vector.
    const TreeNode* node(const std::string& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &nodes[it->second];
    }

private:
    std::map<std::string, size_t> index_;
};

class MemoryList : public ListControl {
public:
    struct Column {
        std::string title;
        int width = 0;
    };
    std::vector<ListItem> items;
    std::vector<Column> columns;
    std::string tag;
    int pixelWidth = 600;

    // Only rows are cleared; columns and the class tag stay.
    void clear() override { items.clear(); }
    void addItem(const ListItem& item) override { items.push_back(item); }
    // A negative count adds nothing, and growth at least doubles. With 10 items, capacity 16 and
    // 20 rows expected, 30 are needed and 32 are reserved.
    void expectRows(int rows) override {
        const size_t needed = items.size() + static_cast<size_t>(std::max(rows, 0));
        if (needed > items.capacity()) items.reserve(std::max(needed, 2 * items.capacity()));  // appends stay linear
    }
    int count() const override { return static_cast<int>(items.size()); }
    int columnCount() const override { return static_cast<int>(columns.size()); }
    void addColumn(const std::string& title, int width) override { columns.push_back({title, width}); }
    // An index outside the existing columns is ignored rather than adding a column.
    void setColumn(int index, const std::string& title, int width) override {
        if (index >= 0 && index < columnCount()) columns[static_cast<size_t>(index)] = {title, width};
    }
    int width() const override { return pixelWidth; }
    void setClassTag(const std::string& text) override { tag = text; }
    std::string classTag() const override { return tag; }
};

class MemoryCombo : public ComboControl {
public:
    std::vector<std::pair<std::string, int32_t>> items;
    std::string text;

    void clear() override {
        items.clear();
        text.clear();
    }
    void addItem(const std::string& t, int32_t itemData) override { items.emplace_back(t, itemData); }
    int count() const override { return static_cast<int>(items.size()); }
    // An out-of-range index gives an empty string.
    std::string itemText(int index) const override {
        return index >= 0 && index < count() ? items[static_cast<size_t>(index)].first : std::string();
    }
    void setText(const std::string& t) override { text = t; }
};

}  // namespace store
