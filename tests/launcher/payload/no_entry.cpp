// An application library that lacks `run_code`.
extern "C" __declspec(dllexport) int start_application(int argc, wchar_t**) {
    return argc;
}
