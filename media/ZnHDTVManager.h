#pragma once
// Makes the HDTV receiver window when TV mode is entered with the settings'
// UseHDTV on, and lends its live panel to the media area's video window. The
// receiver window forwards its mouse to the main window's frame handling and
// to the controller through the hooks set here (the main window and the
// controller live above this library).
#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QMouseEvent;
class QWidget;
class TNewHDTVForm;
class TZnConfig;

class TZnHDTVManager : public QObject {
  Q_OBJECT

 public:
  // Becomes the program's manager (ZnHDTVManager()).
  explicit TZnHDTVManager(QObject* parent = nullptr);
  ~TZnHDTVManager() override;

  // Stores the three references (none owned).
  void Attach(QWidget* mainForm, QWidget* controller, QWidget* videoWindow);
  // Each time TV mode is activated. With UseHDTV: the receiver window is
  // made (owned by the main window) unless it exists, its live panel is put
  // into the video window hidden, and the window gets the settings and the
  // panel the popup menu. Anything that fails leaves no receiver window.
  // Without UseHDTV nothing happens.
  void PrepareReceiver(TZnConfig& config, QMenu* popupMenu);

  QWidget* MainForm() const { return mainForm_; }
  QWidget* Controller() const { return controller_; }
  QWidget* VideoWindow() const { return videoWindow_; }

  // The main window's frame handling: double click, mouse down, dragging.
  std::function<void(QMouseEvent*)> OnFrameDblClick, OnFrameMouseDown, OnFrameDrag;
  // The controller: show (restartTimer), or hide when the pointer has left.
  std::function<void(bool)> OnShowControler;
  std::function<void()> OnTryHide;

 private:
  QPointer<QWidget> mainForm_, controller_, videoWindow_;
};

// The program's manager; null before one is made.
TZnHDTVManager* ZnHDTVManager();
