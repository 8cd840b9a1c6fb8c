// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundLevelTool.h"

#include "ProcessLauncher.h"

namespace SoundLevelTool {

QList<Candidate> candidates(const QString& desktop)
{
    // pavucontrol and pwvucontrol lead for every desktop, and gnome-control-center always closes
    // the list, so it holds at least three candidates whatever the desktop says.
    QList<Candidate> list = {{QStringLiteral("pavucontrol"), {}},
                             {QStringLiteral("pwvucontrol"), {}}};
    // The variable may name several desktops separated by colons: "KDE:X-Generic" becomes "kde"
    // and "x-generic", and each is matched whole, not as part of a name.
    const QStringList desktops = desktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto on = [&](const char* name) { return desktops.contains(QLatin1String(name)); };
    // At most one desktop tool is added, the first match in this order: "XFCE:KDE" adds
    // systemsettings, because kde is checked before xfce.
    if (on("kde"))
        list.append({QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}});
    else if (on("mate"))
        list.append({QStringLiteral("mate-volume-control"), {}});
    else if (on("x-cinnamon") || on("cinnamon"))
        list.append({QStringLiteral("cinnamon-settings"), {QStringLiteral("sound")}});
    else if (on("xfce"))
        list.append({QStringLiteral("xfce4-mixer"), {}});
    // GNOME's panel also serves desktops that name none of the above.
    list.append({QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}});
    return list;
}

bool start(ProcessLauncher& launcher, const QString& desktop, QString* lookedFor)
{
    QStringList tried;
    for (const Candidate& candidate : candidates(desktop)) {
        if (launcher.start(candidate.program, candidate.arguments))
            return true;
        tried.append(candidate.program);
    }
    // When nothing starts, `tried` holds every candidate, so it has at least three names and
    // takeLast has one to take: "a", "b", "c" read "a, b or c".
    if (lookedFor) {
        const QString last = tried.takeLast();
        *lookedFor = tried.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    }
    return false;
}

} // namespace SoundLevelTool
