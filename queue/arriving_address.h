#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Addresses that arrive without being typed (dropped, copied) are held to what a typed one
// may be: a web page address, http or https with a host, without its user and password part.

// The address, cleaned, or empty when it is none.
QString ArrivingAddress(const QString& text);

// The addresses of a drop, in order and each once: its URL list when it has one, else its
// text, one address per line. At most kMostArriving; the rest are dropped.
inline constexpr int kMostArriving = 1000;
QStringList ArrivingAddresses(const QList<QUrl>& urls, const QString& text);
