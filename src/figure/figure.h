// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FIGURE_H
#define TALVORO_FIGURE_H

#include "phoneme.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>

class QWindow;

/**
 * @brief The character as seen: its window, art and animation.
 *
 * The voice side (the request queue) drives it: appear, glide, speak with the mouth following
 * the playback position, halt. It never shows text.
 */
class Figure : public QObject
{
    Q_OBJECT
public:
    ~Figure() override;

    // Shows the window with its appear animation (or at once when fast); emits appeared().
    virtual void appear(bool fast) = 0;
    // Glides the window's top-left corner to topLeft (kept on screen) in durationMs;
    // emits arrived().
    virtual void glideTo(QPoint topLeft, int durationMs) = 0;
    // Halts a glide where it is and completes an appearance at once. Emits nothing.
    virtual void halt() = 0;

    // Speech: the mouth follows track at the playback position given, closed in silence.
    virtual void beginSpeech(const PhonemeTrack &track) = 0;
    virtual void setSpeechPosition(int ms) = 0;
    virtual void endSpeech() = 0;

    // Where to stay clear of when first appearing (the main window's frame), and where nothing
    // is clear of it, what not to cover (its controls); in screen pixels. The first place
    // follows it while the window manager settles the main window.
    virtual void setAvoidRect(const QRect &rect, const QRegion &controls) = 0;
    virtual QWindow *window() const = 0;

Q_SIGNALS:
    void appeared();
    void arrived();

protected:
    using QObject::QObject;
};

#endif
