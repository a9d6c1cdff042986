#include "platform/linux/system/application_kind_ids.h"

namespace plomvex {

const std::vector<ApplicationKindIds>& linuxApplicationKindIds()
{
    static const std::vector<ApplicationKindIds> table = {
        {QStringLiteral("browser"),
            {"chromium", "chromium-browser", "org.chromium.chromium", "epiphany", "org.gnome.epiphany",
                "falkon", "org.kde.falkon", "konqueror", "org.kde.konqueror", "qutebrowser",
                "org.qutebrowser.qutebrowser", "midori", "librewolf", "io.gitlab.librewolf-community",
                "waterfox", "floorp", "one.ablaze.floorp", "mullvad-browser", "torbrowser", "nyxt", "microsoft-edge",
                "microsoft-edge-beta", "microsoft-edge-dev", "com.microsoft.edge"}},
        {QStringLiteral("development"),
            {"code", "code-oss", "codium", "com.visualstudio.code", "com.vscodium.codium", "gnome-terminal",
                "org.gnome.terminal", "org.gnome.console", "org.gnome.ptyxis", "konsole", "org.kde.konsole",
                "xterm", "uxterm", "urxvt", "rxvt", "alacritty", "org.alacritty.alacritty", "kitty", "foot",
                "tilix", "com.gexperts.tilix", "terminator", "xfce4-terminal", "lxterminal", "qterminal",
                "org.wezfurlong.wezterm", "wezterm", "kate", "org.kde.kate", "kdevelop", "org.kde.kdevelop",
                "gedit", "org.gnome.gedit", "org.gnome.texteditor", "gnome-text-editor", "geany",
                "org.geany.geany", "emacs", "gvim", "nvim-qt", "neovide", "qtcreator",
                "org.qt-project.qtcreator", "eclipse", "codeblocks", "org.gnome.builder", "sublime_text",
                "sublime-text", "dev.zed.zed", "meld", "org.gnome.meld", "gitg", "org.gnome.gitg"}},
        {QStringLiteral("communication"),
            {"thunderbird", "org.mozilla.thunderbird", "evolution", "org.gnome.evolution", "geary",
                "org.gnome.geary", "kmail", "org.kde.kmail2", "claws-mail", "mutt", "neomutt", "signal",
                "signal-desktop", "org.signal.signal", "telegram-desktop", "org.telegram.desktop", "element",
                "element-desktop", "im.riot.riot", "pidgin", "hexchat", "io.github.hexchat", "konversation",
                "org.kde.konversation", "polari", "org.gnome.polari", "whatsapp", "skype", "skypeforlinux",
                "mattermost", "mattermost-desktop", "jitsi-meet", "webex", "rocketchat"}},
        {QStringLiteral("productivity"),
            {"libreoffice", "libreoffice-writer", "libreoffice-calc", "libreoffice-impress",
                "libreoffice-draw", "libreoffice-math", "libreoffice-base", "libreoffice-startcenter",
                "org.libreoffice.libreoffice", "soffice", "okular", "org.kde.okular", "evince",
                "org.gnome.evince", "org.gnome.papers", "atril", "xreader", "zathura",
                "org.pwmt.zathura", "qpdfview", "mupdf", "xournalpp", "com.github.xournalpp.xournalpp",
                "calligra", "org.kde.calligrawords", "org.kde.calligrasheets", "abiword", "gnumeric",
                "org.gnome.gnumeric", "onlyoffice-desktopeditors", "org.onlyoffice.desktopeditors",
                "wps", "logseq", "joplin", "zim", "org.zim_wiki.zim", "gnome-calculator",
                "org.gnome.calculator", "kcalc", "org.kde.kcalc", "speedcrunch", "inkscape",
                "org.inkscape.inkscape", "gimp", "org.gimp.gimp", "krita", "org.kde.krita", "lyx",
                "texstudio", "texmaker", "org.kde.kile", "scribus", "gnome-dictionary"}},
    };
    return table;
}

QString linuxApplicationKind(const QString& appID)
{
    QString id = appID.toLower();
    if (id.isEmpty())
        return {};
    for (const ApplicationKindIds& kind : linuxApplicationKindIds())
        if (kind.ids.contains(id))
            return kind.kind;
    return {};
}

} // namespace plomvex
