/*
 * Holds the one process-wide record, built the first time Get is called.
 */
#include "panel/PanelHealth.h"

TPanelHealth& TPanelHealth::Get() {
  static TPanelHealth health;
  return health;
}
