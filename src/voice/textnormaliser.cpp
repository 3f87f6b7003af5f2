// SPDX-License-Identifier: GPL-3.0-or-later
#include "textnormaliser.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Indexed directly by values 0 to 19, and by single digits in digitByDigit; callers must keep the
// index in that range.
const std::array<const char *, 20> Ones = { "zero",    "one",       "two",      "three",
                                            "four",    "five",      "six",      "seven",
                                            "eight",   "nine",      "ten",      "eleven",
                                            "twelve",  "thirteen",  "fourteen", "fifteen",
                                            "sixteen", "seventeen", "eighteen", "nineteen" };
// Indexed by the tens digit of 20 to 99; the two empty entries are never read, because
// belowThousand sends anything under 20 to Ones.
const std::array<const char *, 10> Tens = { "",      "",      "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety" };
// Indexed by a group's distance from the right; callers clamp it to 3, so a fifth group or beyond
// would also be called billion.
const std::array<const char *, 4> Scales = { "", "thousand", "million", "billion" };

// Digit runs longer than this are read digit by digit: nobody says a twelve-digit cardinal.
constexpr int MaxCardinalDigits = 12;

// Takes n in 0..999. 352 gives 'three hundred' and leaves 52, then 'fifty' and leaves 2, then
// 'two': 'three hundred fifty two'.
QString belowThousand(int n)
{
    QStringList words;
    if (n >= 100) {
        words << QLatin1String(Ones[n / 100]) << QStringLiteral("hundred");
        n %= 100;
    }
    if (n >= 20) {
        words << QLatin1String(Tens[n / 10]);
        n %= 10;
        if (n)
            words << QLatin1String(Ones[n]);
    } else if (n > 0 || words.isEmpty()) {
        // The ones are said only when non-zero or when nothing was said yet, so 0 gives 'zero'
        // while 300 stays 'three hundred'.
        words << QLatin1String(Ones[n]);
    }
    return words.join(QLatin1Char(' '));
}

// Every character must be a digit, since its value indexes Ones: '007' gives 'zero zero seven'.
QString digitByDigit(QStringView digits)
{
    QStringList words;
    for (QChar c : digits)
        words << QLatin1String(Ones[c.digitValue()]);
    return words.join(QLatin1Char(' '));
}

// Groups of three digits, most significant first, read with a short pause between groups
// ("seven thousand, three hundred fifty two"). A zero leading group is said ("zero thousand"):
// the player has to type that zero.
QString groupedNumber(const QStringList &groups)
{
    QStringList parts;
    const int count = int(groups.size());
    for (int i = 0; i < count; ++i) {
        const int value = groups.at(i).toInt();
        const int scale = count - 1 - i;
        // Zero groups are dropped, except the leading one of a number with several groups: '0,352'
        // gives 'zero thousand, three hundred fifty two', while '1,000' gives 'one thousand'.
        if (value == 0 && !(i == 0 && count > 1))
            continue;
        QString part = belowThousand(value);
        if (scale > 0)
            part += QLatin1Char(' ') + QLatin1String(Scales[std::min<size_t>(scale, 3)]);
        parts << part;
    }
    // Reached only if every group was skipped; the number is then read as zero.
    if (parts.isEmpty())
        parts << QStringLiteral("zero");
    return parts.join(QStringLiteral(", "));
}

QString integerWords(QStringView digits)
{
    if (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        return digitByDigit(digits); // "007" is read as written
    if (digits.size() > MaxCardinalDigits)
        return digitByDigit(digits);
    // At most twelve digits and no leading zero, so toLongLong cannot overflow; a lone '0' lands
    // here and gives 'zero'.
    return TextNormaliser::cardinal(digits.toLongLong());
}

// The guards leave digits inside words or versions as written: a match may not follow a word
// character, point or comma, nor be followed by a word character or by a point or comma and a
// digit. 'abc12' and 'v1.2.3' stay as they are, and '1,23' is not matched at all, because the
// comma part needs three digits and '23' follows a comma.
QString replaceNumbers(const QString &text)
{
    // A number stands alone: not glued to letters or to other digits. Groups of exactly three
    // digits after commas make one grouped number; a point and digits make a decimal.
    static const QRegularExpression number(
        QStringLiteral(R"((?<![\w.,])(\d{1,3}(?:,\d{3})+|\d+(?:\.\d+)?)(?!\w|[.,]\d))"));
    QString out;
    qsizetype last = 0;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Text between matches is copied as it stands.
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString token = match.captured(1);
        QString words;
        if (token.contains(QLatin1Char(','))) {
            words = groupedNumber(token.split(QLatin1Char(',')));
        } else if (const qsizetype point = token.indexOf(QLatin1Char('.')); point >= 0) {
            // The fraction is read digit by digit: '0.05' gives 'zero point zero five'.
            words = integerWords(QStringView(token).left(point)) + QStringLiteral(" point ")
                + digitByDigit(QStringView(token).mid(point + 1));
        } else {
            words = integerWords(token);
        }
        // The padding keeps the words apart from neighbouring letters or marks; normalise
        // collapses the extra spaces afterwards.
        out += QLatin1Char(' ') + words + QLatin1Char(' ');
        last = match.capturedEnd();
    }
    // Whatever follows the last number.
    out += QStringView(text).mid(last);
    return out;
}

bool hasSomethingToSay(const QString &words)
{
    // Text made only of marks and spaces counts as empty, so normalise returns an empty string for
    // it.
    return std::any_of(words.cbegin(), words.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Text without clause marks that would take long to synthesise in one go.
QStringList cutBetweenWords(const QString &text, qsizetype limit)
{
    QStringList stretches;
    QStringView rest(text);
    while (rest.size() > limit) {
        // Searching limit+1 characters lets a space just past the limit still give a full-length
        // stretch: with LongClause at 160, a space at index 160 cuts at 160.
        qsizetype cut = rest.left(limit + 1).lastIndexOf(QLatin1Char(' '));
        // No space, or only one at the very start: cut hard at limit, inside a word.
        if (cut <= 0)
            cut = limit;
        stretches << rest.left(cut).toString();
        // Trimming drops the space at the cut; an empty last stretch is later dropped, because
        // normalise returns nothing for it.
        rest = rest.mid(cut).trimmed();
    }
    stretches << rest.toString();
    return stretches;
}

} // namespace

qsizetype TextNormaliser::nextSlice(QStringView text, qsizetype limit, int *pauseAfterMs)
{
    *pauseAfterMs = 0;
    // Short text is taken whole, with no pause.
    if (text.size() <= limit)
        return text.size();
    const QStringView window = text.left(limit);
    const auto isLineBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028)
            || c == QChar(0x2029);
    };
    const auto isSentenceEnd = [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')
            || c == QChar(0x2026);
    };
    // Each search runs from the end of the window down to index 1, so the latest cut wins and the
    // slice is never empty; the break itself goes into the slice.
    for (qsizetype i = window.size() - 1; i > 0; --i) {
        if (isLineBreak(window.at(i))) {
            *pauseAfterMs = LinePauseMs;
            return i + 1;
        }
    }
    // A sentence end is whitespace right after '.', '!', '?' or an ellipsis character.
    for (qsizetype i = window.size() - 1; i > 0; --i) {
        if (window.at(i).isSpace() && isSentenceEnd(window.at(i - 1))) {
            *pauseAfterMs = SentencePauseMs;
            return i + 1;
        }
    }
    for (qsizetype i = window.size() - 1; i > 0; --i) {
        if (window.at(i).isSpace()) {
            *pauseAfterMs = ClausePauseMs;
            return i + 1;
        }
    }
    // Nowhere to cut: a hard cut at limit, and the pause stays 0.
    return limit;
}

QString TextNormaliser::cardinal(qint64 n)
{
    // A negative number is read as 'minus' followed by its magnitude.
    if (n < 0)
        return QStringLiteral("minus ") + cardinal(-n);
    if (n == 0)
        return QStringLiteral("zero");
    QStringList groups;
    // Groups of three are taken from the right: 7352 gives '7' and '352', read 'seven thousand
    // three hundred fifty two'.
    for (; n > 0; n /= 1000)
        groups.prepend(QString::number(n % 1000));
    QStringList parts;
    for (int i = 0; i < groups.size(); ++i) {
        const int value = groups.at(i).toInt();
        // Unlike groupedNumber, every zero group is dropped and groups are joined without commas:
        // 1000005 gives 'one million five'.
        if (value == 0)
            continue;
        const qsizetype scale = groups.size() - 1 - i;
        QString part = belowThousand(value);
        if (scale > 0)
            part += QLatin1Char(' ') + QLatin1String(Scales[std::min<qsizetype>(scale, 3)]);
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

QString TextNormaliser::normalise(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral(R"([\r\n\x{2028}\x{2029}]+)"));
    static const QRegularExpression control(QStringLiteral(R"([\x{0}-\x{1f}\x{7f}])"));
    static const QRegularExpression ellipsis(QStringLiteral(R"(\.{2,}|\x{2026})"));
    static const QRegularExpression okay(QStringLiteral(R"(\b[Oo][Kk]\b)"));
    static const QRegularExpression spaceBeforeMark(QStringLiteral(R"(\s+([!?.,;:]))"));
    static const QRegularExpression repeatedCommas(QStringLiteral(R"(([.!?;:,])(\s*,)+)"));
    static const QRegularExpression commaBeforeStop(QStringLiteral(R"(,\s*([.!?]))"));
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));

    QString s = text;
    // Line breaks must become commas before control characters are blanked, since the control
    // class also holds CR and LF.
    s.replace(lineBreaks, QStringLiteral(", "));
    s.replace(control, QStringLiteral(" "));
    // Two or more points, or an ellipsis character, become a comma pause; a single decimal point
    // is left for replaceNumbers.
    s.replace(ellipsis, QStringLiteral(","));
    // Numbers are spelled out only after the ellipses are gone and before the spacing is tidied.
    s = replaceNumbers(s);
    // Any case of the two letters as a whole word, such as 'Ok', is said as 'okay'.
    s.replace(okay, QStringLiteral("okay"));
    s.replace(spaceBeforeMark, QStringLiteral("\\1"));
    // A line break after a sentence leaves 'Hello., World'; this turns it into 'Hello. World'.
    s.replace(repeatedCommas, QStringLiteral("\\1"));
    // By this point 'Well...?' has become 'Well,?', and here it ends as 'Well?'.
    s.replace(commaBeforeStop, QStringLiteral("\\1"));
    // This also collapses the padding that replaceNumbers put round each number.
    s.replace(spaces, QStringLiteral(" "));
    s = s.trimmed();
    // A stretch that opens with a pause mark ("..., and") would open with silence.
    while (!s.isEmpty() && (s.front() == QLatin1Char(',') || s.front() == QLatin1Char(';')))
        s = s.mid(1).trimmed();
    return hasSomethingToSay(s) ? s : QString();
}

QList<TextNormaliser::Piece> TextNormaliser::pieces(const QString &text)
{
    // A CRLF pair counts as one break, so it does not make an empty line.
    static const QRegularExpression lineBreaks(QStringLiteral(R"(\r\n|[\r\n\x{2028}\x{2029}])"));
    // The lookbehind splits at the whitespace only, so each sentence keeps its closing mark.
    static const QRegularExpression sentenceEnd(QStringLiteral(R"((?<=[.!?\x{2026}])\s+)"));
    static const QRegularExpression clauseEnd(QStringLiteral(R"((?<=[,;:])\s+)"));

    QList<Piece> result;
    // The pause owed after the last piece kept: it grows to the longest boundary crossed, until a
    // later piece with words is added.
    int pendingPause = 0;
    auto add = [&](const QString &display, int pauseAfter) {
        const QString words = normalise(display);
        if (!words.isEmpty()) {
            // A piece's pause is only set once a later piece exists, so empty stretches in between
            // add their pause without adding a piece.
            if (!result.isEmpty())
                result.last().pauseAfterMs = pendingPause;
            result.append({ words, 0 });
            pendingPause = 0;
        }
        pendingPause = std::max(pendingPause, pauseAfter);
    };

    for (const QString &line : text.split(lineBreaks)) {
        for (const QString &sentence : line.split(sentenceEnd, Qt::SkipEmptyParts)) {
            // Length is measured after normalising, so spelled-out numbers count toward
            // LongSentence.
            if (normalise(sentence).size() <= LongSentence) {
                add(sentence, SentencePauseMs);
                continue;
            }
            for (const QString &clause : sentence.split(clauseEnd, Qt::SkipEmptyParts)) {
                for (const QString &stretch : cutBetweenWords(clause, LongClause))
                    add(stretch, ClausePauseMs);
            }
            // The last clause only carried a clause pause; the end of the sentence raises it.
            pendingPause = std::max(pendingPause, int(SentencePauseMs));
        }
        // 'Hi.\nYes' adds 'Hi.' with 250, the end of the line raises that to 350, and adding 'Yes'
        // writes 350 onto 'Hi.'.
        pendingPause = std::max(pendingPause, int(LinePauseMs));
    }
    // The last line's pause has nothing after it to separate.
    if (!result.isEmpty())
        result.last().pauseAfterMs = 0;
    return result;
}
