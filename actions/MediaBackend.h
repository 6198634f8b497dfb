#pragma once
// Which Qt Multimedia backend plays the sounds. Qt reads QT_MEDIA_BACKEND once,
// when the first media object is made, and ends the process when that names a
// backend it cannot load, or when it finds none at all. So the program looks
// for itself which backends are installed, and hands Qt a name that is there.

#include <QString>
#include <QStringList>

#include <functional>

// The backends installed in Qt's plugin folders ("gstreamer", "ffmpeg", ...).
QStringList availableMediaBackends();

// The backend to use: the one asked for when it is there, else GStreamer (Qt
// 6.4's ffmpeg backend crashes without an audio server), else any. Empty when
// there is none.
QString chooseMediaBackend(const QString &requested, const QStringList &available);

// Runs make, which must make the process's first media object, with
// QT_MEDIA_BACKEND naming the chosen backend, and then puts the variable back
// as it was, so that started programs get the environment unchanged. False,
// without running make, when no backend is installed.
bool withChosenMediaBackend(const std::function<void()> &make);
