// Full-screen pictures around the race: the picture-plus-text prompts, the
// loading screen with the race description, the wait, race-win and ending
// screens. Each is drawn and presented twice, so that both buffers of a
// flipping window hold it.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 PICTURE_PATH_BYTES = 256;

// The pictures directory ("z\OW\pics\" under the base path) and a picture in it.
void PicturePath(char *out, const char *name);
// Draws the picture into the window's drawing buffer (converted to its depth):
// 0, or -1 when the file is missing or not a picture.
i16 DrawPicture(const char *path, u16 window);
// The picture, presented twice; a missing one is reported.
void SimpleShowBuffer(const char *path, u16 window);
// The picture and the text in the first picture font at (x, y), centred on
// the screen when x is 0xFFFF.
void ShowPictureWithText(const char *path, u16 window, const char *text, u16 x, u16 y);
// The loading picture with the race description in the three fonts.
void ShowPictureScreen(const char *path, u16 window, u16 titleFont, u16 headingFont, u16 textFont);
void ShowCaptionedPicture(const char *path, u16 window);
void LoadingPicPath(char *out);
// The picture, the session's name at the top right and, when asked, the two
// caption lines of the loading picture at the bottom left.
void ShowEndingScreen(const char *path, u16 window, bool withCaption);
void ShowWaitScreen(u16 window);
// CD track 2, then "racew<a><b>.bif" with its caption.
void ShowRaceWinScreen(u16 window, u16 a, u16 b);
// The loading picture with its captions, the three ending pictures and a last
// caption screen, each waiting for a key.
void ShowEndingPictures(u16 window);

// The loading keep-alive: while loading, every 32nd file-reader callback at
// least 10 ticks after the last refresh redraws the bar and presents the
// loading window.
void StartLoadingDisplay();
void StopLoadingDisplay();
// Locks and unlocks the window's surface once.
void RelockPortSurface(u16 window);
