# The further screens each window-system test runs on, besides the
# 1,280 x 1,024 screen at 100 % every one of them has:
#   arq_on_x_server(<test name> window_system_<tst_file> <WIDTHxHEIGHT> <dpi>)
