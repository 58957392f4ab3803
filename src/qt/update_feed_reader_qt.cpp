#include "qt/update_feed_reader_qt.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <vector>

namespace nimbrel {

namespace {
updates::FeedReading refused(const QString& why) {
    updates::FeedReading r;
    r.error = why.toStdString();
    return r;
}
}  // namespace

updates::FeedReading QtUpdateFeedReader::parse(std::string_view document) const {
    QXmlStreamReader xml(QByteArray::fromRawData(document.data(), static_cast<qsizetype>(document.size())));
    // The names of the open elements; an element in a namespace never matches the unprefixed path.
    std::vector<QString> open;
    std::optional<std::string> version;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                return refused("The update feed has a document type declaration.");
            case QXmlStreamReader::EntityReference:
                return refused("The update feed refers to an undeclared entity.");
            case QXmlStreamReader::StartElement: {
                const QString name = xml.namespaceUri().isEmpty() ? xml.name().toString() : QString();
                const size_t depth = open.size();
                // The first element matched by //updates/update/version: its whole text, trimmed.
                if (!version && name == u"version" && depth >= 2 && open[depth - 1] == u"update" &&
                    open[depth - 2] == u"updates") {
                    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (!xml.hasError()) version = text.trimmed().toStdString();
                    break;  // the reader is at the element's end
                }
                open.push_back(name);
                break;
            }
            case QXmlStreamReader::EndElement:
                if (!open.empty()) open.pop_back();
                break;
            default:
                break;
        }
    }
    // The whole document must be well-formed, also after the version element.
    if (xml.hasError()) return refused(xml.errorString());
    updates::FeedReading r;
    r.parsed = true;
    r.version = std::move(version);
    return r;
}

}  // namespace nimbrel
