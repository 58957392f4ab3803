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
    std::vector<std::string> open;
    std::optional<std::string> version;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                return refused("The update feed has a document type declaration.");
            case QXmlStreamReader::EntityReference:
                return refused("The update feed refers to an undeclared entity.");
            case QXmlStreamReader::StartElement: {
                std::string name = xml.namespaceUri().isEmpty() ? xml.name().toString().toStdString() : "";
                if (!version && updates::isFeedVersionElement(open, name)) {
                    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (!xml.hasError()) version = updates::feedVersionText(text.toStdString());
                    break;  // the reader is at the element's end
                }
                open.push_back(std::move(name));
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
