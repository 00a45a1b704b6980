// Keeps the platform library non-empty until its layers exist.
namespace korvane::platform {
int PlatformLayerCount() { return 0; }
}
