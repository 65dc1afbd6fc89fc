// The text of a text pane cut into blocks, with a height for each.
//
// A block is one line of the text (up to, not including, its '\n'), or a piece of a line longer
// than kMaxBlockLength characters, cut after a space or punctuation where one is near. A text
// that ends with '\n' has an empty last block, as an editor shows it. Offsets are UTF-16 code
// units into the whole text; a block never cuts a surrogate pair.
//
// Heights are in pixels: an estimate from the block's length until the pane lays the block out
// and sets its exact height. Sums of heights are kept in a Fenwick tree, so the pixel position of
// a block and the block at a pixel position are found in logarithmic time, whatever the text's
// size. Memory: 12 bytes a block.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class TextBlocks {
public:
    static constexpr qsizetype kMaxBlockLength = 4096;

    // Cuts the text into blocks; every height is then 0 until setEstimates.
    void reset(QString text);
    const QString& text() const { return text_; }

    int count() const { return int(starts_.size()); }
    qsizetype start(int block) const { return starts_[size_t(block)]; }
    // The end of the block's text, before its line end if it has one.
    qsizetype end(int block) const;
    // The block holding the offset (0..text length); an offset where a long line was cut
    // belongs to the block after the cut.
    int blockAt(qsizetype offset) const;

    // Every height becomes estimate(length of the block), none exact.
    void setEstimates(const std::function<int(qsizetype length)>& estimate);
    int height(int block) const;
    bool exact(int block) const { return exact_[size_t(block)]; }
    void setExactHeight(int block, int height);
    // The pixel position of the block's top, and of the end of the last block.
    qint64 top(int block) const;
    qint64 totalHeight() const { return top(count()); }
    // The block holding pixel position y (clamped to the blocks).
    int blockAtY(qint64 y) const;

private:
    void add(int block, qint64 delta);

    QString text_;
    std::vector<quint32> starts_;
    std::vector<qint64> sums_;  // Fenwick tree of the heights
    std::vector<bool> exact_;
};

}  // namespace platform
