#include "platform/text_blocks.h"

#include <algorithm>

namespace platform {

namespace {

// Where a line too long for one block is cut: after the last space or punctuation mark in the
// block's final stretch, so that the cut falls where a line would wrap anyway; else at the
// longest length, moved back off a surrogate pair. Looks at the text up to from + the longest
// length only, so the cut is the same whether or not more text has arrived.
qsizetype cutPoint(const QString& text, qsizetype from) {
    constexpr qsizetype kSearch = 256;
    const qsizetype limit = from + TextBlocks::kMaxBlockLength;
    for (qsizetype i = limit - 1; i > limit - kSearch; --i) {
        const QChar c = text[i];
        if (c.isSpace() || c.isPunct()) return i + 1;
    }
    return text[limit].isLowSurrogate() ? limit - 1 : limit;
}

}  // namespace

// One pass in place: QString::replace moves the whole rest of the text for every thousand
// matches, which takes seconds on a long text with Windows line ends.
void TextBlocks::useNewlines(QString& text, qsizetype from) {
    const QStringView rest = QStringView(text).sliced(from);
    if (!rest.contains(u'\r') && !rest.contains(QChar::ParagraphSeparator)) return;
    QChar* chars = text.data();
    const qsizetype size = text.size();
    qsizetype kept = from;
    for (qsizetype i = from; i < size; ++i) {
        QChar c = chars[i];
        if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n') continue;
        if (c == u'\r' || c == QChar::ParagraphSeparator) c = u'\n';
        chars[kept++] = c;
    }
    text.truncate(kept);
}

void TextBlocks::reset(QString text, bool whole) {
    text_ = std::move(text);
    whole_ = whole;
    newlinesOnly_ = text_.isEmpty();
    done_ = false;
    frontier_ = 0;
    starts_.clear();
    sums_.clear();
    exact_.clear();
}

void TextBlocks::append(QStringView more) { text_.append(more); }

void TextBlocks::finish() { whole_ = true; }

void TextBlocks::push(qsizetype end, qsizetype next) {
    const int block = count();
    starts_.push_back(quint32(frontier_));
    exact_.push_back(false);
    // The new node sums the heights from its range's start, found from the prefix sums.
    const size_t first = size_t(block) & size_t(block + 1);
    const qint64 height = estimate_ ? estimate_(end - frontier_) : 0;
    sums_.push_back(height + top(block) - top(int(first)));
    frontier_ = next;
}

void TextBlocks::cutThrough(qsizetype offset) {
    while (!done_ && frontier_ <= offset) {
        // Looks no further than the longest block: a line of any length is cut in steps.
        const QStringView ahead =
            QStringView(text_).sliced(frontier_, std::min(text_.size() - frontier_, kMaxBlockLength + 1));
        const qsizetype newline = ahead.indexOf(u'\n');
        const QStringView line = newline < 0 ? ahead : ahead.first(newline);
        if (!newlinesOnly_ && (line.contains(u'\r') || line.contains(QChar::ParagraphSeparator))) {
            useNewlines(text_, frontier_);
            newlinesOnly_ = true;
            continue;
        }
        if (newline >= 0) {
            push(frontier_ + newline, frontier_ + newline + 1);
        } else if (ahead.size() > kMaxBlockLength) {
            const qsizetype cut = cutPoint(text_, frontier_);
            push(cut, cut);
        } else if (whole_) {
            push(text_.size(), text_.size());
            done_ = true;
        } else {
            break;  // the line's end has not arrived yet
        }
    }
}

bool TextBlocks::cutSome(qsizetype length) {
    cutThrough(frontier_ + length);
    return !done_;
}

qsizetype TextBlocks::end(int block) const {
    if (block + 1 >= count() && done_) return text_.size();
    const qsizetype next = block + 1 < count() ? start(block + 1) : frontier_;
    return next > 0 && text_[next - 1] == u'\n' ? next - 1 : next;
}

int TextBlocks::blockAt(qsizetype offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), quint32(std::max<qsizetype>(offset, 0)));
    return std::max(int(after - starts_.begin()) - 1, 0);
}

void TextBlocks::setEstimates(Estimate estimate) {
    estimate_ = std::move(estimate);
    const size_t n = starts_.size();
    for (size_t i = 0; i < n; ++i) sums_[i] = estimate_(end(int(i)) - start(int(i)));
    // Linear build: each node passes its sum on to its parent.
    for (size_t i = 0; i < n; ++i) {
        const size_t parent = i | (i + 1);
        if (parent < n) sums_[parent] += sums_[i];
    }
    exact_.assign(n, false);
}

void TextBlocks::add(int block, qint64 delta) {
    for (size_t i = size_t(block); i < sums_.size(); i |= i + 1) sums_[i] += delta;
}

qint64 TextBlocks::top(int block) const {
    qint64 sum = 0;
    for (qint64 i = qint64(block) - 1; i >= 0; i = qint64(size_t(i) & size_t(i + 1)) - 1) sum += sums_[size_t(i)];
    return sum;
}

int TextBlocks::height(int block) const { return int(top(block + 1) - top(block)); }

void TextBlocks::setExactHeight(int block, int height) {
    exact_[size_t(block)] = true;
    const int old = this->height(block);
    if (old != height) add(block, height - old);
}

int TextBlocks::blockAtY(qint64 y) const {
    // Descends the tree: the number of whole blocks whose heights together stay within y.
    size_t pos = 0;
    size_t step = 1;
    while (step * 2 <= sums_.size()) step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= sums_.size() && sums_[pos + step - 1] <= y) {
            pos += step;
            y -= sums_[pos - 1];
        }
    }
    return std::clamp(int(pos), 0, std::max(count() - 1, 0));
}

}  // namespace platform
