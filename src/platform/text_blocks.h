// The text of a text pane cut into blocks, with a height for each.
//
// A block is one line of the text (up to, not including, its '\n'), or a piece of a line longer
// than kMaxBlockLength characters, cut after a space or punctuation where one is near. A text
// that ends with '\n' has an empty last block, as an editor shows it. Offsets are UTF-16 code
// units into the whole text; a block never cuts a surrogate pair.
//
// Blocks are cut on demand, from the text's start up to a frontier that only moves on: a long
// text costs nothing for the blocks nobody has asked for yet. Line ends "\r\n", "\r" and
// U+2029 become "\n" when the cutting first meets one (the rest of the text is then changed in
// one pass; what is cut never changes). A text may also arrive in pieces (appended to a text
// started empty, with "\n" line ends only); a line is cut once its line end has arrived, the
// last one once the text is whole. Cutting a text in pieces gives the same blocks as cutting it
// whole.
//
// Heights are in pixels: an estimate from the block's length until the pane lays the block out
// and sets its exact height. Sums of heights are kept in a Fenwick tree, which grows as blocks
// are cut, so the pixel position of a block and the block at a pixel position are found in
// logarithmic time, whatever the text's size. Memory: 12 bytes a block.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class TextBlocks {
public:
    static constexpr qsizetype kMaxBlockLength = 4096;
    using Estimate = std::function<int(qsizetype length)>;

    // Starts over with the text, nothing cut; `whole` false when more is to be appended.
    void reset(QString text, bool whole = true);
    // Adds text with "\n" line ends at the end; then finish() once the text is whole.
    void append(QStringView more);
    void finish();
    // Room for the text's expected length, so that appending never moves it.
    void reserve(qsizetype length) { text_.reserve(length); }
    // The text; beyond cutEnd() its line ends may not have become "\n" yet.
    const QString& text() const { return text_; }
    // Line ends "\r\n", "\r" and U+2029 become "\n" in the text from the offset on.
    static void useNewlines(QString& text, qsizetype from = 0);
    bool whole() const { return whole_; }

    // Cuts blocks until the one holding the offset is cut, or as far as the text has arrived.
    void cutThrough(qsizetype offset);
    void cutAll() { cutThrough(text_.size()); }
    // Cuts about `length` characters more; false once every block of a whole text is cut.
    bool cutSome(qsizetype length);
    // Every block of a whole text is cut.
    bool allCut() const { return done_; }
    // Where the blocks cut so far end: the text from here on is not cut yet.
    qsizetype cutEnd() const { return done_ ? text_.size() : frontier_; }

    int count() const { return int(starts_.size()); }
    qsizetype start(int block) const { return starts_[size_t(block)]; }
    // The end of the block's text, before its line end if it has one.
    qsizetype end(int block) const;
    // The cut block holding the offset (0..text length); an offset where a long line was cut
    // belongs to the block after the cut.
    int blockAt(qsizetype offset) const;

    // Every block gets estimate(its length) as height, those cut later too; none exact.
    void setEstimates(Estimate estimate);
    int height(int block) const;
    bool exact(int block) const { return exact_[size_t(block)]; }
    void setExactHeight(int block, int height);
    // The pixel position of the block's top, and of the end of the last block cut.
    qint64 top(int block) const;
    qint64 totalHeight() const { return top(count()); }
    // The block holding pixel position y (clamped to the blocks).
    int blockAtY(qint64 y) const;

private:
    // Appends the block from the frontier to `end`; the next block starts at `next`.
    void push(qsizetype end, qsizetype next);
    void add(int block, qint64 delta);

    QString text_;
    bool whole_ = true;
    bool newlinesOnly_ = true;  // no other line ends beyond the frontier
    bool done_ = false;
    qsizetype frontier_ = 0;  // the start of the next block to cut
    std::vector<quint32> starts_;
    std::vector<qint64> sums_;  // Fenwick tree of the heights
    std::vector<bool> exact_;
    Estimate estimate_;
};

}  // namespace platform
