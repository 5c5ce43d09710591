#pragma once
// The system's internet connected state: QNetworkInformation where a backend
// exists; "connected" when no backend can tell.
namespace InternetState {

bool IsOnline();

}  // namespace InternetState
