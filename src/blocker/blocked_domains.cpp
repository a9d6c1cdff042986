#include "blocker/blocked_domains.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace plomvex {

namespace {
// A host name's longest text form in bytes.
constexpr qsizetype kMaxDomainBytes = 253;

// Two or more labels of letters, digits and hyphens, no hyphen at a label's ends,
// the last label starting with a letter.
const QRegularExpression& domainPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z](?:[a-z0-9-]{0,61}[a-z0-9])?")));
    return pattern;
}

QStringList tokens(const QString& text)
{
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace() || c == u',') {
            if (!current.isEmpty())
                out.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

// The authority part of a link as typed, before Qt normalises it.
QString rawAuthority(const QString& link)
{
    const qsizetype start = link.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = start;
    while (end < link.size() && link[end] != u'/' && link[end] != u'?' && link[end] != u'#')
        ++end;
    return link.mid(start, end - start);
}

// The host of an http or https link without credentials; nothing otherwise.
std::optional<QString> linkHost(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    // Any "@" in the authority names a user, even an empty one.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || rawAuthority(link).contains(u'@'))
        return std::nullopt;
    const QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

std::optional<QString> normalisedDomain(const QString& token)
{
    QString domain = token.toLower();
    if (domain.contains(QStringLiteral("://"))) {
        auto host = linkHost(domain);
        if (!host)
            return std::nullopt;
        domain = *host;
    }
    if (domain.startsWith(QStringLiteral("www.")))
        domain.remove(0, 4);
    if (domain.toUtf8().size() > kMaxDomainBytes)
        return std::nullopt;
    if (!domainPattern().match(domain).hasMatch())
        return std::nullopt;
    return domain;
}
} // namespace

std::optional<QStringList> parseBlockedDomains(const QString& text)
{
    QSet<QString> domains;
    for (const QString& token : tokens(text)) {
        auto domain = normalisedDomain(token);
        if (!domain)
            return std::nullopt;
        domains.insert(*domain);
        if (domains.size() > kMaxBlockedDomains)
            return std::nullopt;
    }
    QStringList sorted(domains.begin(), domains.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace plomvex
