#pragma once

#include <optional>

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "appearance/skin_files.h"

class QLabel;

// The surface a window definition lays over a window: its picture, with the text elements
// drawn on it. Found by name through SkinEngine::GetSkinnedForm.
class SkinnedForm : public QWidget {
  Q_OBJECT

 public:
  SkinnedForm(const WindowDefinition& definition, const QPixmap& picture, QWidget* window);

  // The element called `name`, or none.
  const SkinElement* FindObject(const QString& name) const { return definition_.Find(name); }
  // Sets the text of a text element; false when there is no such text element.
  bool SetText(const QString& name, const QString& text);
  // The text an element shows; empty for a place or an unknown name.
  QString Text(const QString& name) const;

 Q_SIGNALS:
  // A mouse press on the surface: the element under it (empty for none) and the button, 1 left,
  // 2 right, 4 middle.
  void Pressed(const QString& element, int button, QPoint global_position);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  WindowDefinition definition_;
  QPixmap picture_;
  QList<QLabel*> texts_;
};

// One skin object: loads a skin file and dresses windows in it. A window keeps the skin until
// RemoveSkin, or until it is destroyed.
class SkinEngine : public QObject {
  Q_OBJECT

 public:
  explicit SkinEngine(QObject* parent = nullptr) : QObject(parent) {}

  // Loads `path`; a missing or malformed file leaves nothing loaded (windows then stay plain).
  bool LoadSkinFile(const QString& path);
  bool Loaded() const { return skin_.has_value(); }
  QString StyleSheet() const { return skin_ ? skin_->style_sheet : QString(); }

  // Dresses `window` in the loaded skin (with nothing loaded it is dressed in nothing).
  void ApplySkin(QWidget* window);
  // Takes the skin off every window and control it was applied to.
  void RemoveSkin();
  // Lays the loaded skin's window definition `name` over `window` and dresses the controls
  // lying on it (its children that are not windows) in the skin's style sheet; the windows
  // parented to it keep their own look. False, and `window` untouched, when there is no such
  // definition or its picture cannot be read.
  bool ApplyWindowDefinition(QWidget* window, const QString& name);
  // The surface of `window`, or null when no definition was applied to it.
  SkinnedForm* GetSkinnedForm(QWidget* window) const;

 Q_SIGNALS:
  // A press on a skinned surface: element name (may be empty) and button number (2 = right).
  void MouseEvent(const QString& element, int button, QPoint global_position);

 private:
  std::optional<SkinDefinition> skin_;
  QString folder_;
  QList<QPointer<QWidget>> windows_;
};
