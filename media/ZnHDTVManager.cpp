/*
 * Keeps one program-wide manager pointer, which the constructor sets and the destructor clears
 * only while it still points here. Attach stores the three widgets as guarded pointers, so a
 * deleted one reads as null. PrepareReceiver makes or reuses the receiver form, points its hooks
 * at the manager's std::function members, lends its panel and hides it. On an exception it logs
 * and deletes the form.
 */
#include "media/ZnHDTVManager.h"

#include <QMenu>
#include <QWidget>
#include <exception>

#include "devices/ZnConfig.h"
#include "media/frmNewHDTV.h"

namespace {
TZnHDTVManager* g_manager = nullptr;
}

TZnHDTVManager* ZnHDTVManager() { return g_manager; }

TZnHDTVManager::TZnHDTVManager(QObject* parent) : QObject(parent) { g_manager = this; }

TZnHDTVManager::~TZnHDTVManager() {
  // A newer manager may have replaced the global; clearing it only when it is still this one keeps
  // that newer pointer.
  if (g_manager == this) g_manager = nullptr;
}

void TZnHDTVManager::Attach(QWidget* mainForm, QWidget* controller, QWidget* videoWindow) {
  mainForm_ = mainForm;
  controller_ = controller;
  videoWindow_ = videoWindow;
}

void TZnHDTVManager::PrepareReceiver(TZnConfig& config, QMenu* popupMenu) {
  if (!config.UseHDTV) return;
  TNewHDTVForm* form = NewHDTVForm();
  // If the constructor throws, form stays null and the delete in the handlers does nothing.
  try {
    if (!form) form = new TNewHDTVForm(mainForm_);
    // The manager's callbacks as they are when an event comes.
    form->OnFrameDblClick = [this](QMouseEvent* e) { if (OnFrameDblClick) OnFrameDblClick(e); };
    // Each hook tests the member at call time, so a callback set or cleared after this still takes
    // effect.
    form->OnFrameMouseDown = [this](QMouseEvent* e) { if (OnFrameMouseDown) OnFrameMouseDown(e); };
    form->OnFrameDrag = [this](QMouseEvent* e) { if (OnFrameDrag) OnFrameDrag(e); };
    form->OnShowControler = [this](bool restart) { if (OnShowControler) OnShowControler(restart); };
    form->OnTryHide = [this] { if (OnTryHide) OnTryHide(); };
    // Read on each call: a controller Attach later replaces, or one that was deleted (null), is
    // seen as it is.
    form->Controller = [this]() -> const QWidget* { return Controller(); };
    form->Setinitial();
    if (videoWindow_) form->LendPanelTo(videoWindow_);
    form->LiveVideoPanel->hide();
    form->Config = &config;
    form->LiveVideoPanel->PopupMenu = popupMenu;
  } catch (const std::exception& error) {
    qWarning("HDTV receiver window: %s", error.what());
    delete form;  // the global follows the form
  } catch (...) {
    qWarning("HDTV receiver window failed");
    delete form;
  }
}
