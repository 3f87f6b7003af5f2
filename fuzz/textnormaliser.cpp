// SPDX-License-Identifier: GPL-3.0-or-later
// The player can type anything into the free-text box, and it is all read aloud.
#include "textnormaliser.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "textnormaliser fuzzer: %s: \"%s\"\n", what, qUtf8Printable(detail));
    std::abort();
}

void checkWords(const QString &words)
{
    for (QChar c : words) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            fault("control character left for the synthesiser", words);
    }
    if (words != words.trimmed())
        fault("words with blanks around them", words);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString words = TextNormaliser::normalise(text);
    checkWords(words);

    const QList<TextNormaliser::Piece> pieces = TextNormaliser::pieces(text);
    for (const TextNormaliser::Piece &piece : pieces) {
        if (piece.words.isEmpty())
            fault("a piece with nothing to say", text);
        checkWords(piece.words);
        if (piece.pauseAfterMs < 0 || piece.pauseAfterMs > TextNormaliser::LinePauseMs)
            fault("a pause out of range", piece.words);
    }
    if (!pieces.isEmpty() && pieces.last().pauseAfterMs != 0)
        fault("silence after the last piece", text);
    // Whatever has something to say as a whole has something to say piece by piece.
    if (words.isEmpty() != pieces.isEmpty())
        fault("the whole and its pieces disagree on whether there is anything to say", text);
    return 0;
}
