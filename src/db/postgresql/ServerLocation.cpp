#include "db/postgresql/ServerLocation.h"

#include <libpq-fe.h>

#include "db/Error.h"
#include "db/Location.h"

namespace db::postgresql {

QByteArray ServerLocation::setting(const char* keyword) const {
    for (const auto& [key, value] : settings) {
        if (key == keyword) return value;
    }
    return {};
}

ServerLocation ServerLocation::with(const char* keyword, const QByteArray& value) const {
    ServerLocation changed = *this;
    for (auto& [key, old] : changed.settings) {
        if (key == keyword) {
            old = value;
            return changed;
        }
    }
    changed.settings.emplace_back(keyword, value);
    return changed;
}

ServerLocation ParseLocation(const QString& uri) {
    ServerLocation location;
    location.shown = LocationForMessages(uri);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        // libpq's message may quote the URI; the shown form is named instead.
        PQfreemem(error);
        throw Error(errors::CannotOpenFile,
                    QStringLiteral("'%1' is not a server address this program can read; it "
                                   "takes postgresql://user:password@host:port/database.")
                        .arg(location.shown));
    }
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val)
            location.settings.emplace_back(option->keyword, option->val);
    }
    PQconninfoFree(options);
    return location;
}

}  // namespace db::postgresql
