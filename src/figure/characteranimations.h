// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CHARACTERANIMATIONS_H
#define TALVORO_CHARACTERANIMATIONS_H

#include <QList>
#include <QString>
#include <QStringList>

/** @brief One mouth shape of the art and the phonemes (flite's names) it is drawn for. */
struct MouthShape
{
    QString elementId;
    QStringList phonemes;
};

/** @brief Which elements of the art make up each pose, and how the character moves. */
struct CharacterAnimations
{
    QString body;                  // painted first, always (but while moving)
    QString moveBody;              // replaces body while moving
    QString eyesOpen;              // painted over the body
    QStringList blinkFrames;       // replace the open eyes for one blink, in order
    int blinkFrameMs = 60;         // how long each blink frame shows
    int blinkMinIntervalMs = 1500; // open eyes last between these two, drawn at random
    int blinkMaxIntervalMs = 5000;
    QString mouthClosed; // silence, and every phoneme without a shape of its own
    QList<MouthShape> mouthShapes;
    int appearMs = 500;         // growing out of the ground when first shown
    double moveLeanDegrees = 0; // tilt while moving, clockwise when heading right
};

#endif
