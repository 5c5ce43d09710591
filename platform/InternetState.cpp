/*
 * Reports offline only when a loaded reachability backend says Disconnected. No application
 * object, no backend, or an unknown state all count as online.
 */
#include "platform/InternetState.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace InternetState {

bool IsOnline() {
  if (QCoreApplication::instance() == nullptr) return true;
  // The backend is loaded once per process, on the first call made with an application object.
  static const bool loaded =
      QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  Q_UNUSED(loaded);
  const QNetworkInformation* info = QNetworkInformation::instance();
  if (info == nullptr) return true;
  return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace InternetState
