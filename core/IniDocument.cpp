// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Every piece of the file on its own: a byte-order mark that begins a value
// is part of it, and nothing one value leaves unfinished reaches the next.
QString fromUtf8(QByteArrayView text)
{
    // Stateless makes each call decode its bytes alone, and ConvertInitialBom keeps a leading
    // U+FEFF as a character instead of dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(text);
}

// A surrogate without its partner cannot be written as UTF-8.
bool isLoneSurrogate(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// \x and octal escapes name one UTF-16 unit, as QSettings reads them, or a
// code point beyond 16 bits.
void appendCode(QString& out, char32_t code)
{
    // Codes up to 0xffff, surrogate values included, go in as one unit; larger codes become a
    // surrogate pair.
    if (code <= 0xffff)
        out += QChar(static_cast<char16_t>(code));
    else
        out += QString::fromUcs4(&code, 1);
}

bool isPlainKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Section and key names: '/' is written as '\', anything but letters, digits
// and "_-." as %XX or %UXXXX.
QString escapeKey(const QString& key)
{
    // Each UTF-16 unit is handled alone; for example, "a/b c" becomes "a\b%20c", unit 0xe9 becomes
    // "%E9" and unit 0x3b1 becomes "%U03B1".
    QString out;
    for (QChar c : key) {
        if (c == QLatin1Char('/'))
            out += QLatin1Char('\\');
        else if (isPlainKeyChar(c))
            out += c;
        else if (c.unicode() <= 0xff)
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString unescapeKey(QStringView key)
{
    QString out;
    // A '%' without enough valid hex digits after it is kept as it is, along with what follows;
    // for example, "%2" at the end stays "%2", and "%U41" stays as written because %U needs four
    // digits.
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%')) {
            const bool wide = i + 1 < key.size() && key[i + 1] == QLatin1Char('U');
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            char16_t code = 0;
            bool ok = first + digits <= key.size();
            for (qsizetype d = 0; ok && d < digits; ++d) {
                const int v = hexValue(key[first + d]);
                ok = v >= 0;
                // A bad digit ends the loop through ok, and the partial code is then thrown away.
                code = static_cast<char16_t>(code * 16 + v);
            }
            if (ok) {
                out += QChar(code);
                // This points at the last digit, so the loop's ++i steps past the whole escape.
                i = first + digits - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Values: quoted when blanks at either end or ",;=#" would otherwise change
// how they read; '"' and '\' escaped, control characters as \x.., a leading
// '@' doubled (QSettings reads "@..." as a typed value).
bool needsEscaping(QStringView value)
{
    // This tests exactly what escapeValue would change or quote, so a value that passes here is
    // written byte for byte as UTF-8; an empty value is written as "key=".
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('@'))
        return true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value[i].unicode();
        if (u < 0x20 || u == 0x7f || u == ',' || u == ';' || u == '=' || u == '#' || u == '"' ||
            u == '\\' || isLoneSurrogate(value, i))
            return true;
    }
    return false;
}

QString escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    // parse trims a value's ends, so blanks at either end survive only inside quotes; for example,
    // " hi" is written as "\" hi\"".
    bool quote = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    bool afterHexEscape = false;
    // unescapeValue drops one '@' from a leading "@@", so "@x" comes back as "@x".
    if (value.startsWith(QLatin1Char('@')))
        out += QLatin1Char('@');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const char16_t u = c.unicode();
        // \x reads every hex digit that follows, so digits right after a \x escape are escaped
        // too; for example, unit 0x01 followed by "ab" becomes "\x1\x61\x62" and not "\x1ab".
        const bool hexEscape = u < 0x20 || u == 0x7f || isLoneSurrogate(value, i) ||
                               (afterHexEscape && hexValue(c) >= 0);
        afterHexEscape = false;
        switch (u) {
        case ',':
        case ';':
        case '=':
        case '#':
            // These characters stay as they are but put the whole value in quotes.
            quote = true;
            out += c;
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (hexEscape) {
                // \x takes every hex digit that follows, so a digit after it is escaped too.
                out += QStringLiteral("\\x") + QString::number(u, 16);
                afterHexEscape = true;
            } else {
                out += c;
            }
        }
    }
    // The quotes go around everything, the doubled '@' included; for example, "@a,b" becomes
    // "\"@@a,b\"", which reads back as "@a,b".
    return quote ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString unescapeValue(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    qsizetype kept = 0; // length without the blanks that trail outside quotes
    bool quoted = false;
    qsizetype i = 0;
    // Leading blanks are dropped here, and trailing blanks outside quotes are dropped through
    // kept.
    while (i < raw.size() && raw[i].isSpace())
        ++i;
    for (; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A quote only switches quoting and is never kept. Blanks inside quotes count toward kept,
        // so "\" a \"" reads as " a ", and a"b"c reads as abc.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            kept = out.size();
            continue;
        }
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            if (quoted || !c.isSpace())
                kept = out.size();
            continue;
        }
        const QChar e = raw[++i];
        switch (e.unicode()) {
        case 'a':
            out += QChar(0x07);
            break;
        case 'b':
            out += QChar(0x08);
            break;
        case 'f':
            out += QChar(0x0c);
            break;
        case 'n':
            out += QChar(0x0a);
            break;
        case 'r':
            out += QChar(0x0d);
            break;
        case 't':
            out += QChar(0x09);
            break;
        case 'v':
            out += QChar(0x0b);
            break;
        // \x takes every hex digit that follows, masked at each step to at most 0x10ffff; for
        // example, "\x41" gives 'A', and "\x" with no digits gives a NUL character.
        case 'x': {
            char32_t code = 0;
            while (i + 1 < raw.size() && hexValue(raw[i + 1]) >= 0)
                code = (code * 16 + static_cast<char32_t>(hexValue(raw[++i]))) & 0x10ffff;
            appendCode(out, code);
            break;
        }
        default:
            // Octal reads every octal digit that follows; for example, "\101" gives 'A'.
            if (e.unicode() >= '0' && e.unicode() <= '7') {
                char32_t code = e.unicode() - '0';
                while (i + 1 < raw.size() && raw[i + 1].unicode() >= '0' &&
                       raw[i + 1].unicode() <= '7')
                    code = (code * 8 + (raw[++i].unicode() - '0')) & 0x10ffff;
                appendCode(out, code);
            } else {
                out += e; // \" \' \\ \? and anything unknown stand for themselves
            }
        }
        // An escape's result always counts toward kept, so an escaped trailing blank such as
        // "\x20" survives the truncation below.
        kept = out.size();
    }
    out.truncate(kept);
    // The first branch undoes escapeValue's doubled '@'. A value wrapped as "@ByteArray(...)"
    // gives back what lies between the parentheses, 11 being the length of "@ByteArray(".
    if (out.startsWith(QLatin1String("@@")))
        out.remove(0, 1);
    else if (out.startsWith(QLatin1String("@ByteArray(")) && out.endsWith(QLatin1Char(')')))
        out = out.mid(11, out.size() - 12);
    return out;
}

} // namespace

IniDocument IniDocument::parse(const QByteArray& data)
{
    // When the whole file is valid UTF-8, its bytes are kept and entries point into them;
    // otherwise every value is decoded now and m_clean is cleared.
    IniDocument doc;
    QByteArrayView text(data);
    const bool validUtf8 = text.isValidUtf8();
    if (validUtf8)
        doc.m_text = data;
    else
        doc.m_clean = false;
    // The byte-order mark is skipped only at the very start. Offsets still count from data's first
    // byte, because every later view points into data.
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);

    // The text is taken apart as bytes and only names and values become
    // strings: a file with one very large value is copied as few times as can be.
    Section* current = nullptr;
    qsizetype start = 0;
    while (start < text.size()) {
        // Lines end at '\n'; a '\r' before it goes with trimmed(), as do blanks at either end.
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;

        // Blank and comment lines never clear m_clean.
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        // A line holding a NUL byte is dropped whole.
        if (line.contains('\0')) {
            doc.m_clean = false;
            continue;
        }
        if (line.front() == '[') {
            // The first ']' ends the name; escapeKey never writes a raw ']', since it becomes %5D.
            const qsizetype close = line.indexOf(']');
            if (close < 0) {
                // A header cut short is skipped, and the keys below it stay in
                // the section they were in: one bad line costs no values.
                doc.m_clean = false;
                continue;
            }
            // Text after the ']' that is not a comment clears m_clean, but the header still takes
            // effect.
            const QByteArrayView rest = line.sliced(close + 1).trimmed();
            if (!rest.isEmpty() && rest.front() != ';' && rest.front() != '#')
                doc.m_clean = false;
            const QString name = unescapeKey(fromUtf8(line.sliced(1, close - 1).trimmed()));
            // A section name that comes again adds to its first section, so names stay unique.
            current = doc.find(name);
            if (!current) {
                doc.m_sections.append({name, {}});
                current = &doc.m_sections.last();
            }
            continue;
        }
        // A line with no '=', or one that starts with it, gives an empty key and is dropped.
        const qsizetype equals = line.indexOf('=');
        const QString key =
            equals > 0 ? unescapeKey(fromUtf8(line.first(equals).trimmed())) : QString();
        if (key.isEmpty()) {
            doc.m_clean = false;
            continue;
        }
        // A later [General] header joins this same section, since find returns it.
        if (!current) {
            // QSettings keeps keys outside any section under "General".
            current = doc.find(QStringLiteral("General"));
            if (!current) {
                doc.m_sections.append({QStringLiteral("General"), {}});
                current = &doc.m_sections.last();
            }
        }
        const QByteArrayView raw = line.sliced(equals + 1).trimmed();
        // A backslash, a quote or a leading '@' marks the value for unescapeValue; without them
        // the text is taken as it stands.
        Entry parsed{
            key, {}, -1, 0, raw.contains('\\') || raw.contains('"') || raw.startsWith('@')};
        if (validUtf8) {
            // The value is kept as a byte range of m_text, decoded only when asked for and written
            // back unchanged.
            parsed.textFrom = raw.constData() - data.constData();
            parsed.textSize = raw.size();
        } else {
            // Here there is no m_text to point into, so the value is decoded now, bad bytes and
            // all.
            parsed.value = parsed.escaped ? unescapeValue(fromUtf8(raw)) : fromUtf8(raw);
        }
        bool replaced = false;
        // A key repeated in one section keeps its first place but takes the last value.
        for (Entry& entry : current->entries) {
            if (entry.key == key) {
                entry = parsed;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.append(parsed);
    }
    return doc;
}

QString IniDocument::valueOf(const Entry& entry) const
{
    // textFrom below zero marks a value held as a string. Otherwise the stored bytes are decoded,
    // and unescaped if escaped, on every call.
    if (entry.textFrom < 0)
        return entry.value;
    const QString text =
        fromUtf8(QByteArrayView(m_text.constData() + entry.textFrom, entry.textSize));
    return entry.escaped ? unescapeValue(text) : text;
}

IniDocument::Section* IniDocument::find(const QString& section)
{
    for (Section& s : m_sections) {
        if (s.name == section)
            return &s;
    }
    return nullptr;
}

// This reuses the non-const search but hands the section back as const.
const IniDocument::Section* IniDocument::find(const QString& section) const
{
    return const_cast<IniDocument*>(this)->find(section);
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    if (const Section* s = find(section)) {
        for (const Entry& entry : s->entries) {
            if (entry.key == key)
                return valueOf(entry);
        }
    }
    return std::nullopt;
}

// A section without entries counts as absent, as serialize skips it.
bool IniDocument::hasSection(const QString& section) const
{
    const Section* s = find(section);
    return s && !s->entries.isEmpty();
}

// Entries come in file order, with keys unique within the section, since parse and set replace
// duplicates.
QList<std::pair<QString, QString>> IniDocument::entries(const QString& section) const
{
    QList<std::pair<QString, QString>> entries;
    if (const Section* s = find(section)) {
        for (const Entry& entry : s->entries)
            entries.append({entry.key, valueOf(entry)});
    }
    return entries;
}

// Returns whether anything changed: a value equal to the current one returns false and keeps the
// original text for serialize. A missing section is created, and a new key goes last.
bool IniDocument::set(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (Entry& entry : s->entries) {
        if (entry.key == key) {
            if (valueOf(entry) == value)
                return false;
            // With textFrom at -1, valueOf and serialize use value from now on, and the old bytes
            // are no longer read.
            entry.value = value;
            entry.textFrom = -1;
            return true;
        }
    }
    // escaped stays false because value already holds plain text.
    s->entries.append({key, value, -1, 0, false});
    return true;
}

bool IniDocument::remove(const QString& section, const QString& key)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        QList<Entry>& entries = m_sections[i].entries;
        if (m_sections[i].name != section)
            continue;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (entries[k].key == key) {
                entries.removeAt(k);
                // As QSettings does: a section with no keys left is not written.
                if (entries.isEmpty())
                    m_sections.removeAt(i);
                return true;
            }
        }
        // Section names are unique, so the first match settles it.
        return false;
    }
    return false;
}

bool IniDocument::removeSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name == section) {
            const bool hadKeys = !m_sections[i].entries.isEmpty();
            m_sections.removeAt(i);
            // Returns true only when keys went, that is, when the written file changes; an empty
            // section is still removed.
            return hadKeys;
        }
    }
    return false;
}

QByteArray IniDocument::serialize() const
{
    // This is a guess that mixes UTF-16 lengths and byte counts, plus 4 a line; out grows past it
    // if needed.
    qsizetype estimate = 0;
    for (const Section& section : m_sections) {
        for (const Entry& entry : section.entries)
            estimate += entry.key.size() + entry.value.size() + entry.textSize + 4;
    }
    QByteArray out;
    out.reserve(estimate + 64 * m_sections.size());
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const Section& section : m_sections) {
        if (section.entries.isEmpty())
            continue;
        // A blank line separates sections, with none before the first.
        if (!out.isEmpty())
            out += '\n';
        // Names are escaped again on every write, so a name may come back spelled differently; for
        // example, "%41" is read as "A" and written as "A".
        out += '[' + escapeKey(section.name).toUtf8() + "]\n";
        for (const Entry& entry : section.entries) {
            out += escapeKey(entry.key).toUtf8();
            out += '=';
            if (entry.textFrom >= 0) {
                // Unchanged since it was read: its text goes back as it was.
                out.append(m_text.constData() + entry.textFrom, entry.textSize);
            } else if (needsEscaping(entry.value)) {
                out += escapeValue(entry.value).toUtf8();
            } else {
                // Straight into the file's text, without a copy of its own.
                const qsizetype used = out.size();
                // requiredSpace gives the worst case for this many units. The buffer grows to it,
                // appendToBuffer fills it, and it is cut back to the bytes written.
                out.resize(used + utf8.requiredSpace(entry.value.size()));
                char* end = utf8.appendToBuffer(out.data() + used, entry.value);
                out.truncate(end - out.constData());
            }
            out += '\n';
        }
    }
    return out;
}
