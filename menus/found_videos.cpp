/*
 * Routes the ticked videos by their number. With a queue, one ticked title is queued and also
 * downloaded, while three are queued and the queue opens. Without a queue, one is still
 * downloaded, but three only bring up a message.
 */
#include "menus/found_videos.h"

#include "common/user_prompts.h"
#include "i18n/text_keys.h"

void AcceptFoundVideos(const QStringList& ticked, UserPrompts* prompts,
                       const std::function<void(const QString&)>& download,
                       const std::function<void(const QString&)>& add_to_queue,
                       const std::function<void()>& open_queue) {
  if (add_to_queue) {
    for (const QString& address : ticked) add_to_queue(address);
  }
  if (ticked.size() == 1) {
    if (download) download(ticked.front());
  } else if (ticked.isEmpty()) {
    if (prompts != nullptr) prompts->Message(RuntimeText(RuntimeTextKey::kNoseleccion));
  } else if (add_to_queue) {
    if (open_queue) open_queue();
  } else if (prompts != nullptr) {
    prompts->Message(RuntimeText(RuntimeTextKey::kListanodisponible));
  }
}
