// vorlash-saver: the kaleidoscope screen saver for X11.
#include "host/kaleido_binding.h"
#include "host/startup.h"
#include "platform/x11/settings/reg_file_settings_store.h"
#include "platform/x11/termination_signal.h"
#include "platform/x11/x11_platform.h"
#include "resources/embedded_resources.h"
#include "textures/resource_lookup.h"

// The signal handlers and the resource lookup are in place before the host runs. The settings
// store is declared before the platform that is handed it, so it is destroyed after the platform.
int main(int argc, char** argv) {
  vorlash::InstallTerminationHandlers();
  vorlash::SetResourceLookup(&vorlash::FindEmbeddedResource);
  vorlash::RegFileSettingsStore settings(vorlash::DefaultSettingsPath());
  vorlash::X11Platform platform(argc, argv, settings);
  vorlash::SaverMain(platform, &vorlash::CreateKaleidoFrameRenderer);
  return 0;
}
