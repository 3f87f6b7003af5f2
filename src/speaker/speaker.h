// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEAKER_H
#define TALVORO_SPEAKER_H

class QString;

/** @brief How the speed of a move was given: left out, given empty, or in milliseconds. */
class MoveSpeed
{
public:
    enum class Kind { Omitted, Empty, Milliseconds };

    static constexpr int DefaultMilliseconds = 1000;

    static constexpr MoveSpeed omitted() { return MoveSpeed(Kind::Omitted, 0); }
    static constexpr MoveSpeed empty() { return MoveSpeed(Kind::Empty, 0); }
    static constexpr MoveSpeed milliseconds(int ms) { return MoveSpeed(Kind::Milliseconds, ms); }

    constexpr Kind kind() const { return m_kind; }
    // Left out and empty both mean the default duration.
    constexpr int effectiveMilliseconds() const
    {
        return m_kind == Kind::Milliseconds ? m_ms : DefaultMilliseconds;
    }
    constexpr bool operator==(const MoveSpeed &) const = default;

private:
    constexpr MoveSpeed(Kind kind, int ms)
        : m_kind(kind)
        , m_ms(ms)
    { }
    Kind m_kind;
    int m_ms;
};

/**
 * @brief What the game needs of the speaking character: say a line, move, be quiet.
 *
 * Every call returns at once; speech and moves are queued and played in the order made.
 * stop() drops what plays and everything queued; requests made after it play as usual.
 */
class Speaker
{
public:
    virtual ~Speaker() = default;
    virtual void speak(const QString &text) = 0;
    // x and y are screen pixels: where the character's top-left corner goes.
    virtual void moveTo(int x, int y, MoveSpeed speed) = 0;
    virtual void stop() = 0;
};

#endif
