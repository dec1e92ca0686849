// One table of cases for both implementations of the Windows platform layer:
// the Linux backend on Linux (layer_cases_test.cpp, under CTest) and the
// real Win32 calls under Wine (tests/wine/, cross-compiled). A case says what
// Windows does; where the two disagree the model is what gets mended.
//
// A case reaches the layer through its own headers and the rest of the
// session (registry seeds, environment, helper programs, files) through the
// Session each side implements. It needs nothing else, so the same text
// compiles with GCC for Linux and with mingw-w64 for Windows.
#pragma once

#include "layer_cases/clipboard.h"
#include "layer_cases/environment.h"
#include "layer_cases/files.h"
#include "layer_cases/processes.h"
#include "layer_cases/programs.h"
#include "layer_cases/settings.h"
#include "layer_cases/system.h"

#include <vector>

namespace layer_cases {

inline const std::vector<Case>& cases() {
    using namespace detail;
    static const std::vector<Case> all = {
        {"roaming_folder_is_the_sessions_appdata", roaming_folder_is_the_sessions_appdata},
        {"desktop_is_a_folder_of_its_own", desktop_is_a_folder_of_its_own},
        {"redirected_folders_come_back_as_utf8", redirected_folders_come_back_as_utf8},
        {"wallpaper_path_is_the_sessions", wallpaper_path_is_the_sessions},
        {"wallpaper_path_empty", wallpaper_path_empty},
        {"wallpaper_path_in_a_short_buffer", wallpaper_path_in_a_short_buffer},
        {"wallpaper_query_without_a_buffer", wallpaper_query_without_a_buffer},
        {"reg_query_prints_the_value", reg_query_prints_the_value},
        {"reg_query_output_is_in_the_oem_code_page", reg_query_output_is_in_the_oem_code_page},
        {"reg_query_of_a_missing_value", reg_query_of_a_missing_value},
        {"a_missing_program_is_not_started", a_missing_program_is_not_started},
        {"a_command_line_with_a_nul_is_not_started", a_command_line_with_a_nul_is_not_started},
        {"captured_output_is_kept_byte_for_byte", captured_output_is_kept_byte_for_byte},
        {"a_program_past_its_limit_is_no_answer", a_program_past_its_limit_is_no_answer},
        {"cmd_start_hands_target_and_arguments_over_literally", cmd_start_hands_target_and_arguments_over_literally},
        {"console_output_decodes_the_reg_tools_code_page", console_output_decodes_the_reg_tools_code_page},
        {"file_info_follows_the_path", file_info_follows_the_path},
        {"a_folder_listing_gives_each_entry_with_its_data", a_folder_listing_gives_each_entry_with_its_data},
        {"hidden_and_system_come_with_the_listing", hidden_and_system_come_with_the_listing},
        {"a_folder_link_is_a_name_surrogate", a_folder_link_is_a_name_surrogate},
        {"created_files_are_written_whole", created_files_are_written_whole},
        {"only_regular_files_are_opened_for_reading", only_regular_files_are_opened_for_reading},
        {"renames_copies_and_links", renames_copies_and_links},
        {"folders_are_created_with_their_parents", folders_are_created_with_their_parents},
        {"paths_are_joined_and_cut_at_separators", paths_are_joined_and_cut_at_separators},
        {"environment_values_come_as_utf8", environment_values_come_as_utf8},
        {"environment_values_are_set_for_the_process", environment_values_are_set_for_the_process},
        {"own_process_and_its_image", own_process_and_its_image},
        {"another_process_window_and_the_foreground", another_process_window_and_the_foreground},
        {"clipboard_text_goes_out_and_comes_back", clipboard_text_goes_out_and_comes_back},
        {"physical_memory_is_read", physical_memory_is_read},
        {"drives_are_listed_with_their_types_labels_and_sizes", drives_are_listed_with_their_types_labels_and_sizes},
        {"network_interfaces_are_read", network_interfaces_are_read},
    };
    return all;
}

}  // namespace layer_cases
