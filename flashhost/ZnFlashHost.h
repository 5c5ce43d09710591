#pragma once
// The Flash view's own process: one web page with Ruffle, drawn in a window
// that the panel takes into its media area (a foreign window in a container
// of the panel's). The browser, its memory and its failures stay out of the
// panel: the panel loads no web engine and no OpenGL, and a dead render
// process ends this program, not the panel.
//
// The panel speaks to it in lines on standard input:
//   play <n> <path>          play the movie (path percent-encoded); n numbers it
//   stop | resume
//   eval <script>            run a script in the page (tests)
// and it answers on standard output:
//   window <id>              the view's window, for the panel to take in
//   ready <render pid>       the page is loaded
//   meta <n> <frames> <rate> movie n's header was read and it plays
//   drawn <n>                movie n's first frame is drawn
//   error <n> <text>         movie n cannot play
//   failed <text>            the page cannot be shown
// The movie's folder and Ruffle's files are served through the "znflash"
// scheme; every other request is refused.
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;
class TZnFlashSite;

class TZnFlashHost : public QObject {
  Q_OBJECT

 public:
  explicit TZnFlashHost(const QString& ruffleFolder, QObject* parent = nullptr);
  ~TZnFlashHost() override;

  // Before the application object exists (a rule of the web engine).
  static void RegisterScheme();

  // One command line from the panel; unknown lines are ignored with a line
  // on standard error.
  void Command(const QString& line);

 signals:
  // One line for the panel.
  void Say(const QString& line);
  // The page's render process died; the program ends with code.
  void Gone(int code);

 private:
  class TPage;
  void MakeView();
  void SayWindow();
  void Start();
  void PageMessage(const QString& message);
  void SayWhenShown(const QString& line);
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<TZnFlashSite> site_;
  QWebEngineProfile* profile_ = nullptr;
  QPointer<QWebEngineView> view_;
  WId said_ = 0;  // the window the panel was told
  bool pageReady_ = false;
  int moviesOnPage_ = 0;
  int movie_ = 0;        // the number of the movie due
  QString file_;         // its file; empty when none is due
};
