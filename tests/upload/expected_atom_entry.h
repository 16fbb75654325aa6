#pragma once

#include <QByteArray>

// The Atom entry of an upload in the category Travel, byte for byte: `title`, `description`
// and `keywords` as they appear in it (UTF-8, escaped, CR LF line ends).
inline QByteArray ExpectedAtomEntry(const QByteArray& title, const QByteArray& description,
                                    const QByteArray& keywords) {
  return "<?xml version=\"1.0\"?>\r\n"
         "<entry xmlns=\"http://www.w3.org/2005/Atom\"\r\n"
         "   xmlns:media=\"http://search.yahoo.com/mrss/\"\r\n"
         "   xmlns:yt=\"http://gdata.youtube.com/schemas/2007\">\r\n"
         "   <media:group>\r\n"
         "       <media:title type=\"plain\">" +
         title +
         "</media:title>\r\n"
         "       <media:description type=\"plain\">\r\n" +
         description +
         "\r\n"
         "       </media:description>\r\n"
         "       <media:category\r\n"
         "           scheme=\"http://gdata.youtube.com/schemas/2007/categories.cat\">Travel\r\n"
         "       </media:category>\r\n"
         "       <media:category\r\n"
         "           scheme=\"http://gdata.youtube.com/schemas/2007/developertags.cat\">kelvaro\r\n"
         "       </media:category>\r\n"
         "       <media:keywords>" +
         keywords +
         "</media:keywords>\r\n"
         "   </media:group>\r\n"
         "</entry>\r\n";
}
