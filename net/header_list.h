#pragma once

#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// HTTP header lines as name and value, in the order first seen.
using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Adds `name: value` to `headers`; a name already there (without regard to case) gets the value
// joined to its own with `separator`, since a message carries each name once.
void AddJoinedHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value,
                     QByteArrayView separator = ", ");

// A valid header name: one or more token characters (letters, digits and !#$%&'*+-.^_`|~).
bool IsHeaderName(QByteArrayView name);
