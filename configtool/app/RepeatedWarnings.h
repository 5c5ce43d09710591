#pragma once
// Qt's drawing stack warns once a frame while a window cannot be drawn
// ("QRhiGles2: Failed to make context current…", "QOpenGLContext::
// makeCurrent() called with non-opengl surface 0x…"), a few hundred lines a
// minute. The first warning of each kind is written; its repeats are
// counted and said in one line when the program ends. Every other message
// passes unchanged.
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TRepeatedWarnings {
 public:
  // Whether a message is to be written now: false for a repeat of a drawing
  // warning (the same text, its addresses aside).
  bool Admit(QtMsgType type, const QString& text);
  // One line for each drawing warning whose repeats were held back.
  QStringList Summary() const;

  // Puts a filter before the program's message output for its lifetime
  // (messages of every thread go through it) and writes the summary at its
  // end.
  class TScope {
   public:
    TScope();
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    bool owner_ = false;
  };

 private:
  struct TKind {
    QString first;  // the text as it first came
    int held = 0;   // repeats not written
  };
  mutable QMutex mutex_;
  QHash<QString, TKind> kinds_;
  QStringList order_;
};
