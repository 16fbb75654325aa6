#pragma once

struct AppContext;

// The splash's load steps that are no window's business: the browser's first address from the
// host settings, and the download folder made ready.
void RunSplashLoadSteps(AppContext& context);
