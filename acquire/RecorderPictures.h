// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The recorder's buttons up and pressed, and its lamp.
namespace RecorderPictures {
inline const QString playUp = QStringLiteral(":/images/102");
inline const QString playDown = QStringLiteral(":/images/103");
inline const QString recordUp = QStringLiteral(":/images/104");
inline const QString recordDown = QStringLiteral(":/images/105");
inline const QString stopUp = QStringLiteral(":/images/107");
inline const QString stopDown = QStringLiteral(":/images/108");
inline const QString lampLit = QStringLiteral(":/images/101");
inline const QString lampDim = QStringLiteral(":/images/121");
} // namespace RecorderPictures
