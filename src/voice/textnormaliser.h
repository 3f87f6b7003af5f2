// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_TEXTNORMALISER_H
#define TALVORO_TEXTNORMALISER_H

#include <QList>
#include <QString>

/**
 * @brief Turns display text into the plain US English words the synthesiser should say.
 *
 * Numbers are spelled out by us rather than left to the synthesiser, so that a leading zero
 * group ("0,352") is always heard. The text is never taken as markup.
 */
class TextNormaliser
{
public:
    /** @brief One stretch of speech, synthesised on its own, then a pause. */
    struct Piece
    {
        QString words;
        int pauseAfterMs = 0;
        bool operator==(const Piece &) const = default;
    };

    static constexpr int SentencePauseMs = 250;
    static constexpr int ClausePauseMs = 120;
    static constexpr int LinePauseMs = 350;
    // A sentence longer than this is cut at its commas, so that its first sound comes soon.
    static constexpr int LongSentence = 90;
    // A clause still longer than this is cut between words, or anywhere if it has no spaces.
    static constexpr int LongClause = 160;

    // The words for text, as one stretch; line breaks become pauses (commas).
    static QString normalise(const QString &text);
    // text cut at line breaks, sentence ends and (in long sentences) clauses, each normalised.
    // Stretches without anything to say are left out; the last pause is 0.
    static QList<Piece> pieces(const QString &text);

    // How much of text to cut into pieces next, when text is long: at most limit characters,
    // ending after a line break, else after a sentence, else after a space. *pauseAfterMs is
    // the pause that belongs at the cut (0 when text is taken whole).
    static qsizetype nextSlice(QStringView text, qsizetype limit, int *pauseAfterMs);

    // Cardinal number words, US style: 352 -> "three hundred fifty two".
    static QString cardinal(qint64 n);
};

#endif
