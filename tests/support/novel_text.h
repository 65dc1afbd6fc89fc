// A generated novel for tests of long texts: chapter headings and paragraphs of Chinese
// sentences, one paragraph a line.
#pragma once

#include <QString>

namespace testing_support {

// About `chars` UTF-16 units; lines end with lineEnd.
inline QString novelText(qsizetype chars, const QString& lineEnd = QStringLiteral("\n")) {
    const QString sentence = QStringLiteral("天下大势，分久必合，合久必分。周末七国分争，并入于秦。");
    QString text;
    text.reserve(chars + 200);
    for (int line = 0; text.size() < chars; ++line) {
        if (line % 200 == 0) text += QStringLiteral("第%1章 开端").arg(line / 200 + 1) + lineEnd;
        else text += QStringLiteral("　　") + sentence.repeated(1 + line % 5) + lineEnd;
    }
    return text;
}

}  // namespace testing_support
