#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class UserPrompts;

// "Aceptar" of the found-videos list with the watch addresses of the ticked titles: each goes
// onto the download queue when there is one (`add_to_queue` set); a single one is also fetched
// at once, several open the queue (`open_queue`); none, or several without a queue, is said to
// the user.
void AcceptFoundVideos(const QStringList& ticked, UserPrompts* prompts,
                       const std::function<void(const QString&)>& download,
                       const std::function<void(const QString&)>& add_to_queue,
                       const std::function<void()>& open_queue = {});
