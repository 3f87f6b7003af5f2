// SPDX-License-Identifier: GPL-3.0-or-later
#include "textnormaliser.h"

#include <QTest>

/** @brief How display text is turned into words to say. */
class TestTextNormaliser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each slot ending in _data before the slot of the same name, and runs that slot
    // once per row; the column names it adds are the names QFETCH must use.
    void readsTextAsWords_data();
    void readsTextAsWords();
    void cutsTextIntoPieces_data();
    void cutsTextIntoPieces();
    void slicesLongText_data();
    void slicesLongText();
};

// Each row pairs display text with the words expected from TextNormaliser::normalise; the row name
// becomes the data tag printed when a row fails.
void TestTextNormaliser::readsTextAsWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");

    // The numbers the drill asks, from every level's range and its edges.
    QTest::newRow("four digits") << "7,352"
                                 << "seven thousand, three hundred fifty two";
    // A leading group of zero is still said, so "0,352" gives "zero thousand", then a comma, then
    // the last three digits read as a number.
    QTest::newRow("zero group heard") << "0,352"
                                      << "zero thousand, three hundred fifty two";
    // When the last three digits are all zero they add nothing, and no comma is left hanging after
    // "zero thousand".
    QTest::newRow("all zeros") << "0,000"
                               << "zero thousand";
    QTest::newRow("zero group, units") << "0,007"
                                       << "zero thousand, seven";
    QTest::newRow("round thousand") << "1,000"
                                    << "one thousand";
    QTest::newRow("teens and tens") << "13,040"
                                    << "thirteen thousand, forty";
    QTest::newRow("five digits") << "99,999"
                                 << "ninety nine thousand, nine hundred ninety nine";
    QTest::newRow("six digits") << "999,999"
                                << "nine hundred ninety nine thousand, nine hundred ninety nine";
    QTest::newRow("hundred thousand") << "100,010"
                                      << "one hundred thousand, ten";
    // An inner group of zeros, unlike a leading one, is not said at all: "1,000,352" skips the
    // thousands and goes from the millions straight to the last group.
    QTest::newRow("millions") << "1,000,352"
                              << "one million, three hundred fifty two";

    // Fixed lines of the game.
    QTest::newRow("score") << "Your score is 10"
                           << "Your score is ten";
    // A number that opens the line is written in lower case like any other, even where it starts a
    // sentence.
    QTest::newRow("score first") << "9 is your score"
                                 << "nine is your score";
    // The blank before a closing mark is dropped, so the mark joins the word before it; words
    // around the number keep their case.
    QTest::newRow("blank before mark") << "Your score is Perfect 10 !"
                                       << "Your score is Perfect ten!";
    QTest::newRow("lower case") << "time up"
                                << "time up";
    QTest::newRow("exclamation") << "You Death!"
                                 << "You Death!";
    // "ok" is replaced by "okay" in lower case, whether it stands at the end or, as in the next
    // row, starts the line as "Ok".
    QTest::newRow("ok") << "1 point per 1 piece ok?"
                        << "one point per one piece okay?";
    QTest::newRow("Ok at start") << "Ok not bad"
                                 << "okay not bad";
    QTest::newRow("number in sentence")
        << "I've got 10 piece of black paper which cover a picture"
        << "I've got ten piece of black paper which cover a picture";
    QTest::newRow("question") << "How could I forgot?"
                              << "How could I forgot?";
    QTest::newRow("trailing blank") << "The first one is Quembly "
                                    << "The first one is Quembly";
    // An ellipsis becomes a comma, a short pause, and the blank before it goes too.
    QTest::newRow("ellipsis") << "and ..."
                              << "and,";

    // Free text.
    QTest::newRow("empty") << ""
                           << "";
    // Text of only blanks and marks yields an empty string, not a lone comma.
    QTest::newRow("only marks") << " ... !"
                                << "";
    // Each line break becomes a comma pause, and a run of empty lines or a CR LF pair still gives
    // only one.
    QTest::newRow("line breaks pause") << "one\ntwo\r\n\r\nthree"
                                       << "one, two, three";
    // A break right after a sentence mark gives only a blank, since the mark already makes the
    // pause.
    QTest::newRow("break after mark") << "Hello.\nBye"
                                      << "Hello. Bye";
    QTest::newRow("markup is text") << "<speak>hi</speak>"
                                    << "<speak>hi</speak>";
    // The literal is split into two strings because a hex escape takes every hex digit that
    // follows it, so "\x01c" would be read as one character; tab and \x01 each turn into a blank.
    QTest::newRow("control characters") << "a\tb\x01"
                                           "c"
                                        << "a b c";
    // Digits that cannot be a number as written (a leading zero here, or thirteen digits below)
    // are read one by one.
    QTest::newRow("leading zeros read as written") << "007"
                                                   << "zero zero seven";
    QTest::newRow("decimal") << "3.25"
                             << "three point two five";
    QTest::newRow("long digit run") << "1234567890123"
                                    << "one two three four five six seven "
                                       "eight nine zero one two three";
    QTest::newRow("digits in words untouched") << "mp3 R2D2"
                                               << "mp3 R2D2";
    // A comma counts as a thousands separator only when exactly three digits follow it; "10,5" is
    // left as written.
    QTest::newRow("comma without three digits") << "10,5"
                                                << "10,5";
    QTest::newRow("list of numbers") << "1, 2, 3"
                                     << "one, two, three";
    QTest::newRow("sentence ends after number") << "It is 5."
                                                << "It is five.";
}

// Compares the whole string, so a stray blank or comma in the output fails the row.
void TestTextNormaliser::readsTextAsWords()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QCOMPARE(TextNormaliser::normalise(text), words);
}

// Each expected Piece holds the words to say and the pause after them in milliseconds; the last
// piece of a text always carries a pause of 0 in these rows.
void TestTextNormaliser::cutsTextIntoPieces_data()
{
    using Pieces = QList<TextNormaliser::Piece>;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pieces>("pieces");

    // The pauses come from the normaliser's own constants, so these rows check which pause is
    // chosen, not its length.
    const int sentence = TextNormaliser::SentencePauseMs;
    const int clause = TextNormaliser::ClausePauseMs;
    const int line = TextNormaliser::LinePauseMs;

    QTest::newRow("one line") << "Hello" << Pieces{ { "Hello", 0 } };
    QTest::newRow("number stays whole")
        << "7,352" << Pieces{ { "seven thousand, three hundred fifty two", 0 } };
    QTest::newRow("nothing to say") << " \n ... \n" << Pieces{};
    // Each sentence ends its piece with the sentence pause, and the mark stays on the piece it
    // ends.
    QTest::newRow("sentences") << "Hello there. How are you? Fine!"
                               << Pieces{ { "Hello there.", sentence },
                                          { "How are you?", sentence },
                                          { "Fine!", 0 } };
    QTest::newRow("lines, empty lines skipped") << "first\n\n\nsecond\n"
                                                << Pieces{ { "first", line }, { "second", 0 } };
    // A sentence too long for one piece is cut after its commas, and each cut piece carries the
    // clause pause.
    QTest::newRow("long sentence cut at clauses")
        << "When the sun goes down over the quiet hills, the birds come home to their "
           "nests, and the night begins to fall."
        << Pieces{ { "When the sun goes down over the quiet hills,", clause },
                   { "the birds come home to their nests,", clause },
                   { "and the night begins to fall.", 0 } };
    const QString la = QStringLiteral("la ");
    // 60 words of "la" with no commas are cut between words: 53 of them trimmed make 158
    // characters, and one more would make 161, past the 160 that the next row shows as the longest
    // piece.
    QTest::newRow("long clause cut between words")
        << la.repeated(60) + "!"
        << Pieces{ { la.repeated(53).trimmed(), clause }, { la.repeated(7).trimmed() + "!", 0 } };
    // 400 letters with no blank are cut hard at 160 characters: 160, 160 and the last 80; the hard
    // cuts still get the clause pause.
    const QString letters = QString(400, QLatin1Char('a'));
    QTest::newRow("endless word cut anyway") << letters
                                             << Pieces{ { letters.left(160), clause },
                                                        { letters.left(160), clause },
                                                        { letters.left(80), 0 } };
    // A sentence short enough for one piece is not cut at its commas, and its numbers are still
    // turned into words.
    QTest::newRow("short sentence keeps its commas")
        << "Well, yes, 1, 2" << Pieces{ { "Well, yes, one, two", 0 } };
}

// QCOMPARE on the list compares the Pieces member by member through their equality, and prints
// mismatches through the toString below.
void TestTextNormaliser::cutsTextIntoPieces()
{
    QFETCH(QString, text);
    QFETCH(QList<TextNormaliser::Piece>, pieces);
    QCOMPARE(TextNormaliser::pieces(text), pieces);
}

// Each row gives a text, the slice nextSlice must take from it under a limit of 20 characters, and
// the pause it must report after that slice.
void TestTextNormaliser::slicesLongText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slice");
    QTest::addColumn<int>("pause");

    // A limit of 20 characters.
    QTest::newRow("short enough: whole") << "One. Two.\nThree"
                                         << "One. Two.\nThree" << 0;
    // The slice runs up to and including the last line break within the limit, 15 characters here,
    // with the line pause.
    QTest::newRow("at the last line break") << "One\nTwo. Three\nFour five six"
                                            << "One\nTwo. Three\n"
                                            << int(TextNormaliser::LinePauseMs);
    // With no line break, the cut falls after the last sentence mark and its blank ("One. Two! "
    // is 10 characters), with the sentence pause.
    QTest::newRow("else at the last sentence end")
        << "One. Two! Three four five"
        << "One. Two! " << int(TextNormaliser::SentencePauseMs);
    // The point in 3.14159 is followed by a digit, not a blank, so it does not end a sentence; the
    // cut falls after the last blank in reach instead, with the clause pause.
    QTest::newRow("a point inside a number ends no sentence")
        << "Pi is 3.14159 or so, more or less"
        << "Pi is 3.14159 or " << int(TextNormaliser::ClausePauseMs);
    // With no blank at all, the slice is exactly the limit, 20 characters, and no pause follows
    // it.
    QTest::newRow("no space: hard cut")
        << QString(30, QLatin1Char('x')) << QString(20, QLatin1Char('x')) << 0;
}

void TestTextNormaliser::slicesLongText()
{
    QFETCH(QString, text);
    QFETCH(QString, slice);
    QFETCH(int, pause);
    // Starts at -1, which no row expects, so a call that never writes the pause fails the
    // comparison.
    int pauseAfter = -1;
    // nextSlice returns the length of the slice, so the expected slice is checked only by its
    // size.
    QCOMPARE(TextNormaliser::nextSlice(text, 20, &pauseAfter), slice.size());
    QCOMPARE(pauseAfter, pause);
}

namespace QTest {
// QtTest calls this to print a Piece when a comparison fails, and frees the result with delete[],
// which is why the text is copied with qstrdup.
template<>
char *toString(const TextNormaliser::Piece &piece)
{
    return qstrdup(
        QStringLiteral("(\"%1\", %2)").arg(piece.words).arg(piece.pauseAfterMs).toUtf8());
}
} // namespace QTest

// Only a QCoreApplication is needed here, since nothing in the normaliser tests uses widgets.
QTEST_GUILESS_MAIN(TestTextNormaliser)
#include "tst_textnormaliser.moc"
