# The further screens each window-system test runs on, besides the
# 1,280 x 1,024 screen at 100 % every one of them has:
#   arq_on_x_server(<test name> window_system_<tst_file> <WIDTHxHEIGHT> <dpi>)
foreach(screen 1024x768 1024x600)
  foreach(dpi 96 120 168)
    arq_on_x_server(window_system.tst_window_frames_${screen}_${dpi}dpi window_system_tst_window_frames ${screen} ${dpi})
  endforeach()
endforeach()
